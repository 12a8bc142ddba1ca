#include "host/program.h"
#include "issue/identity.h"
#include "soundkit/sound_card_config.h"
#include "zine/shell/article_route.h"
#include "zine/shell/issue_export.h"
#include "zine/shell/main_sequence.h"
#include "zine/shell/zine_state.h"

namespace {
// --article NAME: the keys a reader would press from the main menu.
std::optional<std::string> keys_to_article(std::string_view name) {
    const std::optional<std::vector<int>> route = article_route(name);
    if (!route) return std::nullopt;
    return route_keys(*route);
}
}  // namespace

int main(int argc, char** argv) {
    using namespace issue_identity;
    const ProgramInfo info{ProgramInfo::zine,
                           "zine",
                           title,
                           "Read MoonQuill issue #3, a disk magazine in 80-column colour text mode.",
                           {title, folder, edition, probe_file, sound_config_file_name, setup_built, setup_installed},
                           issue_contents,
                           keys_to_article};
    // The state outlives the run's body: the safe stop after a runtime error
    // or a stop request still reads the timer service's state.
    ZineState state;
    return run_program(
        info, argc, argv, [&state](Console& con) { zine_main(con, state); },
        [&state](Console& con, PageExport& ex) { export_issue(con, ex, state); });
}
