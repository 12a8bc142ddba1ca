#pragma once
// How a program ends: normally with an exit code, on a fatal file error with
// its runtime error line, or on a stop request. All three unwind to the
// program's entry point, which runs the safe-stop routine the program
// registered (so no interrupt is left hooked), hands the screen to the host
// terminal and exits.
#include <cstdint>
#include <source_location>
#include <string>

#include "console/console.h"

struct RuntimeError {
    int code;
    std::uint16_t segment;
    std::uint16_t offset;
    // What failed, for the person at the terminal: the file and why in the
    // host's words ("mq-03.cfg: Permission denied"). The screen shows the
    // runtime error line alone; this goes to standard error beside it.
    std::string what;
};

struct ProgramExit {
    int code;
};

// "Runtime error NNN at SSSS:OOOO." for a failure at `where`; `what` says
// what failed.
[[noreturn]] void runtime_error(int code, std::string what,
                                std::source_location where = std::source_location::current());
std::string runtime_error_line(const RuntimeError& e);
[[noreturn]] void program_exit(int code);

// The routine that must run before a stop or a runtime error ends the
// program, with the data it works on; it runs at most once.
void set_safe_stop(Console& con, void (*routine)(void* user), void* user);
void run_safe_stop(Console& con);
