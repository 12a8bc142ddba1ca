#pragma once
// Runs a real program binary headless in a scratch directory and collects
// what it left: exit code, standard output and error, and the snapshots of
// its transcript.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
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
// A program started headless in `dir`, still running.
struct RunningProgram {
    pid_t pid = -1;
    std::string dir;
};

// Starts `binary` in `dir` with --headless, --transcript and the extra
// arguments; `keys` goes to --keys when not empty.
RunningProgram start_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                              const std::vector<std::string>& extra = {});
// Waits until the program has written `count` snapshots to its transcript.
bool wait_for_snapshots(const RunningProgram& r, int count, double seconds);
// Waits for the program to end (at most `seconds`, then kills it and fails
// the run with exit code -1) and collects what it left.
ScenarioRun finish(const RunningProgram& r, double seconds = 600);
// start_headless, then finish.
ScenarioRun run_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                         const std::vector<std::string>& extra = {});
