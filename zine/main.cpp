#include "host/program.h"
#include "zine/shell/issue_export.h"
#include "zine/shell/main_sequence.h"

int main(int argc, char** argv) {
    const ProgramInfo zine{ProgramInfo::zine, "zine", "MoonQuill issue #3",
                           "Read MoonQuill issue #3, a disk magazine in 80-column colour text mode."};
    return run_program(zine, argc, argv, zine_main, export_issue);
}
