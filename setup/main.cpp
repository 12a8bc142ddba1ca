/*
 * Describes the setup program to the shared runner and hands it a callback that does the work. The
 * callback holds the state by reference, so the state lives in main until the runner returns.
 */
#include "host/program.h"
#include "issue/identity.h"
#include "setup/setup_main.h"
#include "setup/setup_state.h"

int main(int argc, char** argv) {
    using namespace issue_identity;
    const ProgramInfo info{ProgramInfo::setup,
                           "setup",
                           "MoonQuill sound setup",
                           "Choose the sound card MoonQuill issue #3 plays its music on (writes SOUND.CFG).",
                           {title, folder, edition, probe_file, "", setup_built, setup_installed}};
    SetupState state;
    return run_program(info, argc, argv, [&state](Console& con) { setup_main(con, state); });
}
