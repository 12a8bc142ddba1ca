#pragma once
// Helpers of the fault tests: a magazine directory to spoil, runs of the real
// programs that can be signalled while they run, and runs under another user
// where a file must be unreadable (root reads every file whatever its mode).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace faults {

// Runs that can be signalled while they run (tests/support/scenario.h).
using Running = RunningProgram;
using ::start_headless;
using ::wait_for_snapshots;
inline ScenarioRun finish(Running& r, double seconds = 30) { return ::finish(r, seconds); }
inline ScenarioRun finish(Running&& r, double seconds = 30) { return ::finish(r, seconds); }

// True when files' modes bind this process (not root); otherwise
// run_unprivileged() wraps a binary so that they bind the program.
bool modes_bind();
// A shell wrapper in `dir` that runs `binary` as the user "nobody", with
// the directory and its files handed to that user; answers its path.
std::string run_unprivileged(const std::string& binary, const std::string& dir);

// How far the program has read into its open file `name` (0 while it has
// none open): a test can wait for a read to be under way.
std::uint64_t read_position(pid_t pid, const std::string& name);

using Bytes = std::vector<std::uint8_t>;
// Every regular file of `dir` with its bytes, by name.
std::vector<std::pair<std::string, Bytes>> files_of(const std::string& dir);

}  // namespace faults
