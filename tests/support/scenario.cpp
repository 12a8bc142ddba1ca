#include "tests/support/scenario.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#ifndef MAGAZINE_DIR
#error "MAGAZINE_DIR must name the built magazine directory"
#endif

namespace fs = std::filesystem;

int ScenarioRun::attr(const nlohmann::json& snap, int x, int r) {
    std::string a = snap["attrs"][r - 1].get<std::string>();
    return std::stoi(a.substr(std::size_t(x - 1) * 2, 2), nullptr, 16);
}

void copy_magazine_files(const std::string& dir) {
    // The sound configuration the build starts a reader with is no part of
    // the issue: each test says which one it runs with.
    for (const auto& e : fs::directory_iterator(MAGAZINE_DIR))
        if (e.is_regular_file() && e.path().filename() != "SOUND.CFG")
            fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
}

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

RunningProgram start_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                              const std::vector<std::string>& extra) {
    std::vector<std::string> args = {binary, "--headless", "--transcript", dir + "/.transcript.jsonl"};
    if (!keys.empty()) {
        args.push_back("--keys");
        args.push_back(keys);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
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
    return {pid, dir};
}

bool wait_for_snapshots(const RunningProgram& r, int count, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    do {
        const std::string text = slurp(r.dir + "/.transcript.jsonl");
        if (std::count(text.begin(), text.end(), '\n') >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

ScenarioRun finish(const RunningProgram& r, double seconds) {
    ScenarioRun run;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    pid_t done = 0;
    while ((done = waitpid(r.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (done == 0) {
        kill(r.pid, SIGKILL);
        waitpid(r.pid, &status, 0);
        run.exit_code = -1;
    } else {
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = slurp(r.dir + "/.stdout");
    run.err = slurp(r.dir + "/.stderr");
    std::ifstream in(r.dir + "/.transcript.jsonl");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.snapshots.push_back(nlohmann::json::parse(line));
    for (const char* f : {"/.transcript.jsonl", "/.stdout", "/.stderr"}) fs::remove(r.dir + f);
    return run;
}

ScenarioRun run_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                         const std::vector<std::string>& extra) {
    return finish(start_headless(binary, dir, keys, extra));
}
