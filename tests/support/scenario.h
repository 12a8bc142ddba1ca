#pragma once
// Runs a real program binary headless in a scratch directory and collects
// what it left: exit code, standard output and error, and the snapshots of
// its transcript.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

struct ScenarioRun {
    int exit_code = -1;
    std::string out;
    std::string err;
    std::vector<nlohmann::json> snapshots;

    const nlohmann::json& last() const { return snapshots.back(); }
    // Row r (1-25) of a snapshot's visible screen, as UTF-8.
    static std::string row(const nlohmann::json& snap, int r) { return snap["rows"][r - 1].get<std::string>(); }
    // Attribute of column x (1-80) of visible row r.
    static int attr(const nlohmann::json& snap, int x, int r);
};

// Copies the files from the build's magazine directory into `dir`
// (not the default SOUND.CFG).
void copy_magazine_files(const std::string& dir);
// A program a test started, in a process group of its own. However the
// test ends, a failed assertion included, the group is killed and the
// program reaped when this goes out of scope: no test leaves a program
// running behind it.
class RunningProgram {
public:
    RunningProgram() = default;
    RunningProgram(pid_t pid, std::string dir) : pid(pid), dir(std::move(dir)) {}
    RunningProgram(RunningProgram&& o) noexcept { *this = std::move(o); }
    RunningProgram& operator=(RunningProgram&& o) noexcept;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() { end(); }

    // Whether the program has ended; reaps it when it has.
    bool ended();
    // Its exit code once ended (128 + the signal that ended it), else -1.
    int exit_code() const { return exit_code_; }
    // Kills the process group, if it is still there, and reaps the program.
    void end();

    pid_t pid = -1;
    std::string dir;

private:
    bool reaped_ = false;
    int exit_code_ = -1;
};

// In a child about to exec a program a test sends signals to: the stop
// signals to their default action and none blocked, as a shell starts a
// program, whatever the test itself was started with. A test run from a
// script's background job has SIGINT ignored, under nohup SIGHUP, and the
// programs keep a signal ignored at their start.
void give_default_signals();
// Starts `argv` (argv[0] the binary's path) in `dir`, in a process group of
// its own, with standard input from /dev/null, its output to `out_path` and
// `err_path` and the stop signals at their defaults (give_default_signals).
RunningProgram start_program(const std::vector<std::string>& argv, const std::string& dir, const std::string& out_path,
                             const std::string& err_path);
// Starts `binary` in `dir` with --headless, --transcript and the extra
// arguments; `keys` goes to --keys when not empty.
RunningProgram start_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                              const std::vector<std::string>& extra = {});
// Waits until the program has written `count` snapshots to its transcript.
bool wait_for_snapshots(const RunningProgram& r, int count, double seconds);
// Waits for the program to end (at most `seconds`, then kills its group and
// fails the run with exit code -1) and collects what it left.
ScenarioRun finish(RunningProgram& r, double seconds = 600);
inline ScenarioRun finish(RunningProgram&& r, double seconds = 600) { return finish(r, seconds); }
// start_headless, then finish.
ScenarioRun run_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                         const std::vector<std::string>& extra = {});
