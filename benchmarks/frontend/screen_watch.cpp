// Watches an X screen while a program starts, the same way for any program
// (the magazine or the DOS emulator it is compared with), and prints, in ms
// after the exec:
//
//   first   the first moment anything but black is on the screen
//   done    the first moment the screen is within 5 % of how it looks
//           SETTLE seconds after the exec (the finished first screen)
//
//   screen_watch SETTLE COMMAND [ARGS...]   (on $DISPLAY; the screen's
//                                           background must be black: Xvfb -br)
//
// With SCREEN_WATCH_USER=UID:GID (the watcher running as root), the program
// runs as that user: a start as a person starts it, not as root, for whom
// the X library keeps no caches.
//
// The program is ended (SIGTERM to its process group) once the screen has
// settled. The screen is read every 5 ms or as fast as the server answers,
// through shared memory (the server copies the screen, nothing crosses the
// socket, so the watching costs both programs' server as little as it can);
// every fourth pixel of every fourth row is compared.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <grp.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The whole screen in shared memory.
class ScreenReader {
public:
    explicit ScreenReader(Display* d) : d_(d), root_(DefaultRootWindow(d)) {
        const int screen = DefaultScreen(d);
        w_ = DisplayWidth(d, screen);
        h_ = DisplayHeight(d, screen);
        image_ = XShmCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap, nullptr,
                                 &info_, unsigned(w_), unsigned(h_));
        if (!image_) return;
        info_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(h_), IPC_CREAT | 0600);
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        attached_ = XShmAttach(d, &info_);
        XSync(d, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both have let go
    }
    ~ScreenReader() {
        if (attached_) XShmDetach(d_, &info_);
        if (image_) {
            shmdt(info_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    bool usable() const { return attached_; }

    std::vector<std::uint32_t> sample() {
        std::vector<std::uint32_t> out;
        if (!attached_ || !XShmGetImage(d_, root_, image_, 0, 0, AllPlanes)) return out;
        out.reserve(std::size_t(w_ / 4) * std::size_t(h_ / 4));
        for (int y = 0; y < h_; y += 4) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image_->data + std::size_t(y) * std::size_t(image_->bytes_per_line));
            for (int x = 0; x < w_; x += 4) out.push_back(row[x] & 0xFFFFFF);
        }
        return out;
    }

private:
    Display* d_;
    Window root_;
    int w_ = 0, h_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
    bool attached_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screen_watch SETTLE COMMAND [ARGS...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "screen_watch: no X display\n");
        return 1;
    }
    ScreenReader screen(d);
    if (!screen.usable() || DefaultDepth(d, DefaultScreen(d)) != 24) {
        std::fprintf(stderr, "screen_watch: the screen cannot be read through shared memory at 24 bits\n");
        return 1;
    }

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        if (const char* user = std::getenv("SCREEN_WATCH_USER")) {
            unsigned uid = 0, gid = 0;
            if (std::sscanf(user, "%u:%u", &uid, &gid) != 2 || setgroups(0, nullptr) != 0 || setgid(gid) != 0 ||
                setuid(uid) != 0)
                _exit(126);
        }
        // What the program prints is no part of the figures (its standard
        // error stays: a program may stamp its own moments there).
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    struct Shot {
        double ms;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Shot> shots;
    double first = -1;
    auto elapsed_ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    while (elapsed_ms() < settle * 1000) {
        Shot s{elapsed_ms(), screen.sample()};
        if (first < 0)
            for (std::uint32_t p : s.pixels)
                if (p != 0) {
                    first = s.ms;
                    break;
                }
        // Only shots that differ from the one before are kept.
        if (shots.empty() || shots.back().pixels != s.pixels) shots.push_back(std::move(s));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<std::uint32_t> last = screen.sample();
    double done = -1;
    for (const Shot& s : shots) {
        std::size_t same = 0;
        for (std::size_t i = 0; i < s.pixels.size() && i < last.size(); ++i) same += s.pixels[i] == last[i];
        if (!last.empty() && double(same) >= 0.95 * double(last.size())) {
            done = s.ms;
            break;
        }
    }
    kill(-child, SIGTERM);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf("first %.1f\ndone %.1f\n", first, done);
    return first < 0 ? 1 : 0;
}
