/*
 * Runs a program binary in a process group of its own and turns the files it leaves in its
 * directory into a ScenarioRun. run_headless chains the two halves: start_headless builds the
 * arguments and start_program forks and execs, then finish polls the RunningProgram and reads the
 * results. The halves meet in the directory, where the transcript, output and error have fixed
 * hidden names that start_headless, wait_for_snapshots and finish must agree on. Because finish
 * removes those files, snapshots can be waited for only before it.
 */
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
    // A cell is two hex digits in the row's string, so column 3 of "1E1E3B" starts at offset 4 and
    // gives 0x3B.
    std::string a = snap["attrs"][r - 1].get<std::string>();
    return std::stoi(a.substr(std::size_t(x - 1) * 2, 2), nullptr, 16);
}

void copy_magazine_files(const std::string& dir) {
    // The sound configuration the build starts a reader with is no part of
    // the issue: each test says which one it runs with. The settings file
    // is the issue's own: the build folder's counts the runs of `make run`.
    for (const auto& e : fs::directory_iterator(MAGAZINE_DIR))
        if (e.is_regular_file() && e.path().filename() != "SOUND.CFG" && e.path().filename() != "mq-03.cfg")
            fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(ISSUE_SETTINGS, fs::path(dir) / "mq-03.cfg", fs::copy_options::overwrite_existing);
}

namespace {
std::string slurp(const std::string& path) {
    // A file that cannot be opened reads as empty, so wait_for_snapshots counts no lines until the
    // transcript exists.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

RunningProgram& RunningProgram::operator=(RunningProgram&& o) noexcept {
    if (this != &o) {
        // The program held so far goes first, since its pid is about to be overwritten and nothing
        // else could reap it.
        end();
        // With pid -1 the source's destructor does nothing, and the group that now belongs here
        // survives it.
        pid = std::exchange(o.pid, -1);
        dir = std::move(o.dir);
        reaped_ = o.reaped_;
        exit_code_ = o.exit_code_;
    }
    return *this;
}

bool RunningProgram::ended() {
    // A failed fork leaves pid -1, which counts as ended, with the exit code still -1.
    if (pid <= 0 || reaped_) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    reaped_ = true;
    // A program killed by signal 9 gives 128 + 9 = 137.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // What the program started must not outlive it either.
    kill(-pid, SIGKILL);
    return true;
}

void RunningProgram::end() {
    // Pid 0 must not reach kill: it would name the caller's own group. Nor may a reaped pid, which
    // the kernel can give to another process.
    if (pid <= 0 || reaped_) return;
    kill(-pid, SIGKILL);
    int status = 0;
    // The status is dropped, so exit_code() stays -1 for a program killed here.
    waitpid(pid, &status, 0);
    reaped_ = true;
    // Other members of the group die when the kernel gets to them, and are
    // reaped by whoever adopted them: wait (boundedly) until none is left.
    for (int i = 0; i < 500 && kill(-pid, 0) == 0; ++i) usleep(10000);
}

void give_default_signals() {
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so a signal left blocked here would stay blocked in the
    // program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

RunningProgram start_program(const std::vector<std::string>& argv, const std::string& dir, const std::string& out_path,
                             const std::string& err_path) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        give_default_signals();
        // From here on relative paths, argv[0] included, resolve in `dir`. _exit leaves the test's
        // copied stdio buffers unflushed and its exit handlers unrun.
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<std::string> args = argv;
        std::vector<char*> c_args;
        for (auto& a : args) c_args.push_back(a.data());
        c_args.push_back(nullptr);
        execv(c_args[0], c_args.data());
        _exit(127);
    }
    // Both sides set the group, so that a signal sent to it straight away
    // finds it whichever runs first.
    if (pid > 0) setpgid(pid, pid);
    return RunningProgram(pid, dir);
}

RunningProgram start_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                              const std::vector<std::string>& extra) {
    std::vector<std::string> args = {binary, "--headless", "--transcript", dir + "/.transcript.jsonl"};
    if (!keys.empty()) {
        args.push_back("--keys");
        args.push_back(keys);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return start_program(args, dir, dir + "/.stdout", dir + "/.stderr");
}

bool wait_for_snapshots(const RunningProgram& r, int count, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    do {
        const std::string text = slurp(r.dir + "/.transcript.jsonl");
        // Only finished lines count, so a snapshot still being written is not taken for a whole
        // one.
        if (std::count(text.begin(), text.end(), '\n') >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

ScenarioRun finish(RunningProgram& r, double seconds) {
    ScenarioRun run;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (!r.ended() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Asked once more, as the program may have ended between the last poll and the deadline.
    if (r.ended()) {
        run.exit_code = r.exit_code();
    } else {
        r.end();
        run.exit_code = -1;
    }
    run.out = slurp(r.dir + "/.stdout");
    run.err = slurp(r.dir + "/.stderr");
    std::ifstream in(r.dir + "/.transcript.jsonl");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.snapshots.push_back(nlohmann::json::parse(line));
    // A later run in the same directory must not have its snapshots counted from an old
    // transcript.
    for (const char* f : {"/.transcript.jsonl", "/.stdout", "/.stderr"}) fs::remove(r.dir + f);
    return run;
}

ScenarioRun run_headless(const std::string& binary, const std::string& dir, const std::string& keys,
                         const std::vector<std::string>& extra) {
    return finish(start_headless(binary, dir, keys, extra));
}
