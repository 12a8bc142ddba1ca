#pragma once
// A frontend runs the machine for a person or a test: it presents the
// adapter's picture, feeds keys into the keyboard buffer, plays the sound
// output and reports stop requests. Nothing outside this folder knows which
// one is in use.
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "frontends/options.h"
#include "pc/machine_host.h"

class Frontend : public MachineHost {
public:
    // Called once the program has ended, before the screen is handed to the
    // host terminal; restores whatever the frontend took over.
    virtual void finish(Machine& m, int exit_code) = 0;
    // Whether the screen hand-off may use colour: where standard output is
    // a terminal (the terminal frontend has given it back by then).
    virtual bool colour_handoff() const { return isatty(STDOUT_FILENO) != 0; }
    // The first failure to write what the run was asked to record (a
    // transcript, a picture), as a message; empty while none.
    virtual std::string failure() const { return {}; }
    // The window's place, size and full-screen state as finish() found
    // them, for the next run; none but for a window.
    virtual std::optional<WindowPlacement> window_placement() const { return std::nullopt; }
    // The system's sleep (host_sleep.cpp); the browser yields instead.
    void rest_until(Machine& m, std::uint64_t t_ns) override;
};

// None, with the reason in `why`, when the transcript, the picture folder
// or the --record file cannot be written.
std::unique_ptr<Frontend> make_headless_frontend(const PlatformOptions& options, std::string& why);

// The window (SDL2), titled `title`; none, with the reason in `why`, when
// no window can be opened.
std::unique_ptr<Frontend> make_window_frontend(const PlatformOptions& options, const std::string& title,
                                               std::string& why);
// The terminal on standard input and output; none, with the reason in
// `why`, when they are not a terminal or it is smaller than 80x24.
std::unique_ptr<Frontend> make_terminal_frontend(const PlatformOptions& options, std::string& why);
// The page's canvas, in the browser build (frontends/browser/).
// Its keys are those of `options.keys`, then the page's address's (#keys=).
std::unique_ptr<Frontend> make_browser_frontend(const PlatformOptions& options);
// The article the page's address names (#article=NAME), in the browser build.
std::string page_link_article();
// Whether a graphical display is announced (DISPLAY, WAYLAND_DISPLAY), and
// whether standard input and output are a terminal: the automatic choice.
bool display_available();
bool terminal_available();

// Set by SIGINT, SIGTERM and SIGHUP; frontends turn it into a stop request.
// Installed first of all; a signal ignored at the start stays ignored.
bool signal_stop_pending();
void install_stop_signals();
// Readable once a stop signal has come (and from then on): a frontend that
// sleeps on its input sleeps on this too. -1 before install_stop_signals().
int stop_signal_fd();
