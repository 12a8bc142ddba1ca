#include "scenario.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#ifndef MAGAZINE_DIR
#error "MAGAZINE_DIR must name the built magazine directory"
#endif

namespace fs = std::filesystem;

int ScenarioRun::attr(const nlohmann::json& snap, int x, int r) {
    std::string a = snap["attrs"][r - 1].get<std::string>();
    return std::stoi(a.substr(std::size_t(x - 1) * 2, 2), nullptr, 16);
}

void copy_magazine_files(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(MAGAZINE_DIR))
        if (e.is_regular_file())
            fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
}

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

ScenarioRun run_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                         const std::vector<std::string>& extra) {
    std::string transcript = dir + "/.transcript.jsonl";
    std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    std::vector<std::string> args = {binary, "--headless", "--transcript", transcript};
    if (!keys.empty()) {
        args.push_back("--keys");
        args.push_back(keys);
    }
    args.insert(args.end(), extra.begin(), extra.end());

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ScenarioRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(out_path);
    run.err = slurp(err_path);
    std::ifstream in(transcript);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.snapshots.push_back(nlohmann::json::parse(line));
    fs::remove(transcript);
    fs::remove(out_path);
    fs::remove(err_path);
    return run;
}
