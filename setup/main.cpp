#include "host/program.h"
#include "setup/setup_main.h"

int main(int argc, char** argv) {
    const ProgramInfo setup{ProgramInfo::setup, "setup", "MoonQuill sound setup",
                            "Choose the sound card MoonQuill issue #3 plays its music on (writes SOUND.CFG)."};
    return run_program(setup, argc, argv, setup_main);
}
