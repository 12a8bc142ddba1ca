// How long `zine` takes to end after SIGTERM, in each frontend and in two
// states: waiting for a key on the main menu (no sound card, so the wait
// sleeps up to a second at a time), and loading a huge first tune (a RIFF
// size that never comes out at 0, then gigabytes of nothing, a sparse file).
// Each run starts the program in a fresh copy of the magazine, waits for the
// state, sends SIGTERM and takes the time until the program has ended (it
// must end with the safe stop's exit code, 255). Prints one line:
//
//   FRONTEND STATE RUNS MIN MEDIAN MAX ms [N runs did not end with 255]
//
//   stop_latency ZINE MAGAZINE_DIR headless|terminal|window key|tune RUNS [TUNE_GIB]
//
// The window needs a display (DISPLAY); the terminal runs on a
// pseudo-terminal of its own. In the key state the signal comes at a random
// moment of the first second after the program has settled, so it meets
// the sleeps wherever they are.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// CPU time of every thread of `pid`, in ns (0 once it is gone).
std::uint64_t cpu_ns(pid_t pid) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream stat(task.path() / "schedstat");
        std::uint64_t ns = 0;
        if (stat >> ns) total += ns;
    }
    return total;
}

// How far `pid` has read into its open file whose name ends in `name`.
std::uint64_t read_position(pid_t pid, const std::string& name) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(proc + "/fd", ec)) {
        std::error_code link_ec;
        const std::string target = fs::read_symlink(e.path(), link_ec).string();
        if (target.size() < name.size() || target.compare(target.size() - name.size(), name.size(), name) != 0)
            continue;
        std::ifstream info(proc + "/fdinfo/" + e.path().filename().string());
        for (std::string key; info >> key;)
            if (key == "pos:") {
                std::uint64_t pos = 0;
                info >> pos;
                return pos;
            }
    }
    return 0;
}

struct Run {
    pid_t pid = -1;
    int pty = -1;  // the terminal's master side, read away by `drain`
    std::thread drain;
    std::atomic<bool> draining{false};
};

void start(Run& run, const std::string& zine, const std::string& frontend, const std::string& state,
           const std::string& dir) {
    std::vector<std::string> args = {zine, "--" + frontend};
    if (frontend == "headless") args.insert(args.end(), {"--realtime", "--keys", "wait:600000 snap"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto exec = [&] {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        if (frontend != "terminal") {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
        }
        setenv("TERM", "xterm-256color", 0);
        // Without an audio device the window and the terminal load no tune:
        // SDL's dummy driver stands in for a sound card (headless runs play
        // on machine time anyway).
        if (state == "tune") setenv("SDL_AUDIODRIVER", "dummy", 0);
        execv(argv[0], argv.data());
        _exit(127);
    };
    if (frontend == "terminal") {
        winsize size{30, 100, 0, 0};
        run.pid = forkpty(&run.pty, nullptr, nullptr, &size);
        if (run.pid == 0) exec();
        run.draining = true;
        run.drain = std::thread([&run] {
            char buf[4096];
            while (run.draining && read(run.pty, buf, sizeof buf) > 0) {
            }
        });
        return;
    }
    run.pid = fork();
    if (run.pid == 0) {
        setpgid(0, 0);
        exec();
    }
}

// Waits for the state; false when the program ended or never got there.
bool reach(const Run& run, const std::string& state, std::mt19937& random) {
    const auto started = Clock::now();
    if (state == "tune") {
        while (read_position(run.pid, "mq-03.001") < (1u << 20)) {
            if (ms_since(started) > 60000 || kill(run.pid, 0) != 0) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // Settled: less than 20 ms of CPU in half a second (start-up, the fade
    // and the marquee take more), a second after the start. Headless runs
    // on real time wake for every frame even while they wait.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (std::uint64_t before = cpu_ns(run.pid);;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::uint64_t now = cpu_ns(run.pid);
        if (now == 0 || ms_since(started) > 60000) return false;
        if (now - before < 20000000) break;
        before = now;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 999999)(random)));
    return true;
}

// SIGTERM, then the time until the program has ended; its exit code in
// `code`, -1 when it had ended before the signal.
double stop(Run& run, int& code) {
    int status = 0;
    if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
        code = -1;
        return 0;
    }
    const auto sent = Clock::now();
    kill(run.pid, SIGTERM);
    waitpid(run.pid, &status, 0);
    const double ms = ms_since(sent);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    kill(-run.pid, SIGKILL);
    if (run.drain.joinable()) {
        run.draining = false;
        close(run.pty);
        run.drain.join();
    }
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s ZINE MAGAZINE_DIR headless|terminal|window key|tune RUNS [TUNE_GIB]\n",
                     argv[0]);
        return 2;
    }
    const std::string zine = fs::absolute(argv[1]), magazine = argv[2], frontend = argv[3], state = argv[4];
    const int runs = std::atoi(argv[5]);
    const std::uintmax_t tune_bytes = std::uintmax_t(argc > 6 ? std::atof(argv[6]) * 1024 : 3 * 1024) << 20;
    std::mt19937 random(std::random_device{}());
    std::vector<double> times;
    int wrong_exits = 0, lost = 0;
    for (int i = 0; i < runs; ++i) {
        char pattern[] = "/tmp/mq-stop-XXXXXX";
        const std::string dir = mkdtemp(pattern);
        for (const auto& e : fs::directory_iterator(magazine))
            if (e.is_regular_file() && e.path().filename() != "SOUND.CFG")
                fs::copy_file(e.path(), dir / e.path().filename());
        if (state == "tune") {
            std::ofstream(dir + "/SOUND.CFG", std::ios::binary).write("\x04\x00\x20\x02\x07\x01\x44\xac", 8);
            const char head[] = {'R', 'I', 'F', 'F', '\xfb', '\xff', '\xff', '\xff', 'D', 'S', 'M', 'F'};
            std::ofstream(dir + "/mq-03.001", std::ios::binary).write(head, sizeof head);
            fs::resize_file(dir + "/mq-03.001", tune_bytes);
        }
        Run run;
        start(run, zine, frontend, state, dir);
        int code = -1;
        if (reach(run, state, random)) {
            const double ms = stop(run, code);
            if (code == -1) {
                ++lost;
            } else {
                times.push_back(ms);
                if (code != 255) ++wrong_exits;
            }
        } else {
            stop(run, code);
            ++lost;
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("%s %s 0 - - - ms (%d runs never reached the state or ended before the signal)\n", frontend.c_str(),
                    state.c_str(), lost);
        return 1;
    }
    std::printf("%s %s %zu %.1f %.1f %.1f ms", frontend.c_str(), state.c_str(), times.size(), times.front(),
                times[(times.size() - 1) / 2], times.back());
    if (wrong_exits) std::printf(" (%d runs did not end with 255)", wrong_exits);
    if (lost) std::printf(" (%d runs never reached the state or ended before the signal)", lost);
    std::printf("\n");
    return wrong_exits || lost ? 1 : 0;
}
