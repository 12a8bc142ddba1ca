#pragma once
// Runs a real program binary headless in a scratch directory and collects
// what it left: exit code, standard output and error, and the snapshots of
// its transcript.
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

// Copies every file the build put in the magazine directory into `dir`.
void copy_magazine_files(const std::string& dir);
// Runs `binary` in `dir` with --headless, --transcript and the extra
// arguments; `keys` goes to --keys when not empty.
ScenarioRun run_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                         const std::vector<std::string>& extra = {});
