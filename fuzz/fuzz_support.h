#pragma once
// What every fuzz target shares: one emulated machine per process on virtual
// time, with its console and a magazine state, working in a scratch directory
// of its own (DOS names resolve in the current directory), and the input
// written to the file that the reader under test opens. libFuzzer calls a
// target with the input alone, so the process keeps these for every call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "pc/machine.h"
#include "zine/shell/zine_state.h"

struct FuzzWorld {
    Machine machine{false};
    Console con{machine};
    ZineState zine;
};
// The process's machine, console and magazine state; the first call creates
// them and enters the scratch directory.
FuzzWorld& fuzz_world();
inline Machine& fuzz_machine() { return fuzz_world().machine; }
// Writes the input as the file `name` in the scratch directory.
void write_input_file(const std::string& name, const std::uint8_t* data, std::size_t size);
// A runtime error leaves its file open, as the program ends right after it;
// a fuzz run goes on, so it closes what is left.
void close_leftover_files();
// Aborts with a message: a broken invariant counts as a finding.
[[noreturn]] void fuzz_fail(const char* what);
inline void fuzz_check(bool ok, const char* what) {
    if (!ok) fuzz_fail(what);
}
