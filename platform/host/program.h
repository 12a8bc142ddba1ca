#pragma once
// The entry point both programs share: reads the platform options, builds
// the machine and its frontend, runs the program's body, and ends it the one
// way every path ends: safe stop, runtime error line, screen to the host
// terminal, exit code.
int run_program(int argc, char** argv, void (*body)());
