#include "host/program.h"
#include "setup/setup_main.h"

int main(int argc, char** argv) { return run_program(argc, argv, setup_main); }
