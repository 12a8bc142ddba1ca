#include "host/program.h"
#include "zine/shell/issue_export.h"
#include "zine/shell/main_sequence.h"

int main(int argc, char** argv) { return run_program(argc, argv, zine_main, export_issue); }
