#pragma once
// The entry point both programs share: reads the command line, enters the
// magazine's folder, builds the machine and its frontend, runs the
// program's body, and ends it the one way every path ends: safe stop,
// runtime error line, screen to the host terminal, exit code.
#include "frontends/options.h"

// `export_body`, where a program has one, runs instead of the body for
// `--export DIR`: headless, on virtual time, into that folder.
int run_program(const ProgramInfo& program, int argc, char** argv, void (*body)(), void (*export_body)() = nullptr);
