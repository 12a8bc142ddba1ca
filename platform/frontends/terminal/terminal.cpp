// The terminal frontend: the text screen drawn with colour escape sequences
// (24-bit, 256 or 16 colours, as the terminal says it shows) on the
// alternate screen, only the cells that changed; keys read in raw mode. A
// terminal of 24 rows shows 24 of the 25, following the row that matters. The
// terminal is given back on every way out: the normal end, a runtime error
// or stop (finish), a fatal signal (its handler), and exit() from anywhere
// (atexit). The mouse wheel comes in as Up and Down keys; F1 shows the key
// overlay over the screen. termios stays inside this file.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "frontends/frontend.h"
#include "frontends/key_overlay.h"
#include "frontends/options.h"
#include "frontends/start_keys.h"
#include "frontends/terminal/terminal_keys.h"
#include "frontends/terminal/terminal_writer.h"
#include "pc/frame_clock.h"
#include "pc/machine.h"
#include "video/scanout.h"

namespace {
// Global because signal handlers (a fatal signal, a resize) and the atexit
// hook reach them, and those are given nothing else: the terminal's
// settings as the program found them, whether they are ours to give back,
// and a resize not yet handled. The process has one terminal.
termios saved_termios;
volatile std::sig_atomic_t terminal_taken = 0;
volatile std::sig_atomic_t size_changed = 0;

void write_all(const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDOUT_FILENO, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;  // the terminal is gone; nothing more to do
        }
        data += w;
        n -= std::size_t(w);
    }
}

// Only async-signal-safe calls: it also runs from the fatal-signal handler.
void give_back_terminal() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    write_all(terminal_leave_sequence, std::strlen(terminal_leave_sequence));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
}

void on_fatal_signal(int sig) {
    give_back_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_size_change(int) { size_changed = 1; }

void install_handlers() {
    static bool installed = false;  // the handlers are the process's: once per process
    if (installed) return;
    installed = true;
    std::atexit(give_back_terminal);
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &fatal, nullptr);
    struct sigaction winch {};
    winch.sa_handler = on_size_change;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, nullptr);
}

bool terminal_size(int& columns, int& rows) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
    columns = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

// A terminal of 24 rows shows 24 of the screen's 25, following the row
// that matters (terminal_view_first); one row less leaves too little.
constexpr int fewest_rows = TerminalScreen::rows - 1;

// The rows the terminal shows; unknown sizes are taken to fit.
int rows_shown() {
    int columns = 0, rows = 0;
    if (!terminal_size(columns, rows) || rows == 0) return TerminalScreen::rows;
    return std::min(rows, int(TerminalScreen::rows));
}

// Empty when the terminal is large enough, else what to tell the person.
std::string size_problem() {
    int columns = 0, rows = 0;
    if (!terminal_size(columns, rows) || columns == 0 || rows == 0) return {};  // unknown: assume it fits
    if (columns >= TerminalScreen::columns && rows >= fewest_rows) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "The terminal is %d columns by %d rows; the screen needs at least 80 by 24. "
                  "Enlarge it and start again.",
                  columns, rows);
    return buf;
}

std::uint64_t host_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

class TerminalFrontend : public Frontend {
public:
    explicit TerminalFrontend(const PlatformOptions& o) : start_keys_(o.keys) {}
    ~TerminalFrontend() override { give_back_terminal(); }

    bool open(std::string& why) {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            why = "the terminal frontend needs standard input and output to be a terminal";
            return false;
        }
        const char* term = std::getenv("TERM");
        if (term && std::strcmp(term, "dumb") == 0) {
            why = "this terminal (TERM=dumb) cannot place text or show colours; use a window, or --headless";
            return false;
        }
        colours_ = terminal_colours_from(term, std::getenv("COLORTERM"));
        why = size_problem();
        if (!why.empty()) return false;
        view_.rows = rows_shown();
        if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
            why = "cannot read the terminal's settings";
            return false;
        }
        install_handlers();
        termios raw = saved_termios;
        raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
        raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN | ISIG);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 0;  // reads return at once with what is there
        raw.c_cc[VTIME] = 0;
        terminal_taken = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        write_all(terminal_enter_sequence, std::strlen(terminal_enter_sequence));
        return true;
    }

    void keyboard_empty(Machine& m, bool waiting) override {
        if (!paused_) start_keys_.type_next(m, waiting);
        pump(m);
    }

    void pump(Machine& m) override {
        if (signal_stop_pending()) m.request_stop();
        if (size_changed) {
            size_changed = 0;
            paused_ = !size_problem().empty();
            if (paused_) show_pause_note();
            view_.rows = rows_shown();
            shown_.reset();  // whatever the terminal did to the screen, draw it all again
        }
        char buf[256];
        keys_.clear();
        ssize_t n;
        bool got = false;
        while ((n = ::read(STDIN_FILENO, buf, sizeof buf)) > 0) {
            reader_.feed(buf, std::size_t(n), host_ns(), keys_);
            got = true;
        }
        if (!got && reader_.pending()) reader_.idle(host_ns(), keys_);
        for (const TerminalKey& k : keys_) {
            if (k.kind == TerminalKey::stop)
                m.request_stop();
            else if (paused_)  // nobody types blind into a screen they cannot see
                continue;
            else if (overlay_.take(k.stroke))
                overlay_changed_ = true;
            else
                m.keyboard.push(k.stroke);
        }
    }

    void frame_begun(Machine& m) override {
        // Drawing costs a terminal far more than a window: at most every
        // other frame, and only when something changed. The terminal does
        // its own blinking, so the blink phases do not count as changes.
        const std::uint64_t frame = m.frame();
        if (paused_) return;
        if (shown_ && frame < next_frame_) return;
        const std::uint64_t hash = picture_hash(m, frame, false);
        if (shown_ && hash == shown_hash_ && !overlay_changed_) return;
        const TerminalScreen screen = terminal_screen(m);
        TerminalView view = view_;
        view.first = view.rows < TerminalScreen::rows
                         ? terminal_view_first(screen, last_screen_ ? &*last_screen_ : nullptr, view_.first)
                         : 0;
        last_screen_ = screen;
        TerminalScreen next = screen;
        if (overlay_.shown) draw_overlay(next);
        overlay_changed_ = false;
        out_.clear();
        terminal_update(out_, shown_ ? &*shown_ : nullptr, next, colours_, view_, view);
        write_all(out_.data(), out_.size());
        shown_ = next;
        view_ = view;
        shown_hash_ = hash;
        next_frame_ = frame + 2;
    }

    bool wait_for_input(Machine& m, std::uint64_t deadline_ns) override {
        std::uint64_t until = deadline_ns;
        if (!shown_ || overlay_changed_ || picture_hash(m, 0, false) != shown_hash_)
            until = std::min(until, frame_clock::frame_start_ns(std::max(m.frame() + 1, next_frame_)));
        const std::uint64_t now = m.clock.host_ns();
        if (until <= now) return true;
        std::uint64_t wait = until - now;
        if (reader_.pending()) wait = std::min(wait, TerminalKeyReader::esc_timeout_ns);
        const timespec timeout{time_t(wait / 1000000000ull), long(wait % 1000000000ull)};
        // A stop signal ends the sleep too, even one that came just before it.
        pollfd in[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
        ppoll(in, 2, &timeout, nullptr);
        // The terminal has gone away: nobody is left to type.
        if (in[0].revents & (POLLHUP | POLLERR | POLLNVAL)) m.request_stop();
        return true;
    }

    void finish(Machine&, int) override { give_back_terminal(); }

private:
    static void draw_overlay(TerminalScreen& screen) {
        for (int row = 0; row < TerminalScreen::rows; ++row)
            for (int column = 0; column < TerminalScreen::columns; ++column)
                if (auto c = key_overlay_cell(column, row))
                    screen.cells[std::size_t(row * TerminalScreen::columns + column)] = {c->code, false, c->fg, c->bg};
    }

    KeyOverlayState overlay_;
    bool overlay_changed_ = false;
    // A terminal shrunk below 80x24 shows a short note in its middle
    // instead of a cut screen; the program goes on behind it.
    void show_pause_note() {
        int columns = 0, rows = 0;
        terminal_size(columns, rows);
        static const char note[] = "Paused: enlarge to 80x24";
        const int len = int(sizeof note - 1);
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "\x1b[0m\x1b[?25l\x1b[2J\x1b[%d;%dH", std::max(rows / 2, 0) + 1,
                                    std::max((columns - len) / 2, 0) + 1);
        std::string out(buf, std::size_t(n));
        out.append(note, std::size_t(std::min(len, std::max(columns, 1))));
        write_all(out.data(), out.size());
    }

    StartKeys start_keys_;
    TerminalKeyReader reader_;
    std::vector<TerminalKey> keys_;
    std::optional<TerminalScreen> shown_;        // as on the terminal, the key overlay included
    std::optional<TerminalScreen> last_screen_;  // the machine's, without the overlay
    TerminalView view_;
    std::uint64_t shown_hash_ = 0;
    std::uint64_t next_frame_ = 0;
    std::string out_;
    TerminalColours colours_ = TerminalColours::truecolor;
    bool paused_ = false;
};
}  // namespace

bool terminal_available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<Frontend> make_terminal_frontend(const PlatformOptions& options, std::string& why) {
    auto t = std::make_unique<TerminalFrontend>(options);
    if (!t->open(why)) return nullptr;
    return t;
}
