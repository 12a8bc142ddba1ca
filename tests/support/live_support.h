#pragma once
// Helpers of the live frontend tests, which run the real programs in tmux
// and under Xvfb: shell commands, waiting for a condition, reading files, a
// tmux pane, and the conditions a window test needs.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"

namespace live {

// Runs a shell command and returns its standard output.
inline std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline bool have(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Polls `done` every 20 ms for up to `seconds`.
template <class Done>
bool wait_for(Done done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    return lines;
}

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Waits up to 30 s for a visible window titled `title` and gives it the
// keyboard (there is no window manager to do that); its id goes to `id`.
inline bool find_window(const std::string& title, std::string& id) {
    return wait_for(
        [&] {
            id = rtrim(output_of("xdotool search --onlyvisible --name " + quoted("^" + title + "$") +
                                 " 2>/dev/null | head -n 1"));
            return !id.empty() &&
                   std::system(("timeout 5 xdotool windowfocus --sync " + id + " 2>/dev/null").c_str()) == 0;
        },
        30);
}

// What the X server the test runs on has said (with_xvfb.sh names its log).
inline std::string x_server_said() {
    const char* log = std::getenv("XVFB_LOG");
    if (!log || !*log) return "";
    return "; the X server said: '" + read_text(log) + "'";
}

// What to know when a program ended otherwise than expected: did it end and
// how, what did it say on standard error (`err_path`), and the X server.
inline std::string what_happened(RunningProgram& program, const std::string& err_path) {
    return "program " +
           std::string(program.ended() ? "ended with " + std::to_string(program.exit_code()) : "still running") +
           "; its standard error: '" + read_text(err_path) + "'" + x_server_said();
}

// The same when a window never showed, with the window id found, if any.
inline std::string why_no_window(RunningProgram& program, const std::string& err_path, const std::string& id) {
    return what_happened(program, err_path) + "; window id: '" + id + "'";
}

// Why a window test cannot run here (no display, no xdotool), or empty.
inline std::string window_test_impossible() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display (run under xvfb-run)";
    if (!have("xdotool")) return "xdotool is not installed";
    return {};
}

// A detached session of a tmux server of its own, `width` by `height`,
// running `command` through sh in `dir`. The server goes when the pane does.
class TmuxPane {
public:
    TmuxPane(int width, int height, const std::string& dir, const std::string& command)
        : socket_("mq-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
        std::system((tmux() + " new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " -c " +
                     quoted(dir) + " " + quoted(command))
                        .c_str());
    }
    ~TmuxPane() { close(); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // The pane's text; with `colours`, its escape sequences too.
    std::string capture(bool colours = false) const {
        return output_of(tmux() + " capture-pane -p -J" + (colours ? " -e" : "") + " -t 0");
    }
    void keys(const std::string& names) const { std::system((tmux() + " send-keys -t 0 " + names).c_str()); }
    void resize(int width, int height) const {
        std::system(
            (tmux() + " resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height)).c_str());
    }
    // The terminal goes away: every process on it is hung up.
    void close() { std::system((tmux() + " kill-server 2>/dev/null").c_str()); }

private:
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
    std::string socket_;
    static inline std::atomic<int> count_{0};
};

}  // namespace live
