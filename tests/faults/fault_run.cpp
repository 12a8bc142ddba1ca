#include "fault_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace faults {
namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
constexpr uid_t nobody = 65534;
}  // namespace

Running start_headless(const std::string& binary, const std::string& dir, const std::string& keys,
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

bool wait_for_snapshots(const Running& r, int count, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    do {
        const std::string text = slurp(r.dir + "/.transcript.jsonl");
        if (std::count(text.begin(), text.end(), '\n') >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

ScenarioRun finish(const Running& r, double seconds) {
    ScenarioRun run;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    pid_t done = 0;
    while ((done = waitpid(r.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

bool modes_bind() { return geteuid() != 0; }

std::string run_unprivileged(const std::string& binary, const std::string& dir) {
    const std::string wrapper = dir + "/.as-nobody.sh";
    std::ofstream(wrapper) << "#!/bin/sh\nexec setpriv --reuid=" << nobody << " --regid=" << nobody
                           << " --clear-groups -- '" << binary << "' \"$@\"\n";
    chmod(wrapper.c_str(), 0755);
    chmod(dir.c_str(), 0777);
    for (const auto& e : fs::directory_iterator(dir)) {
        if (lchown(e.path().c_str(), nobody, nobody) != 0) return {};
    }
    if (chown(dir.c_str(), nobody, nobody) != 0) return {};
    return wrapper;
}

std::vector<std::pair<std::string, Bytes>> files_of(const std::string& dir) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (!e.is_regular_file() || name[0] == '.') continue;
        const std::string s = slurp(e.path());
        files.emplace_back(name, Bytes(s.begin(), s.end()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace faults
