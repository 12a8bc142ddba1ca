#include "host/program.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "audio/audio_output.h"
#include "console/console.h"
#include "console/runtime.h"
#include "frontends/frontend.h"
#include "frontends/options.h"
#include "host/page_export.h"
#include "host/screen_handoff.h"
#include "pc/machine.h"

namespace {
constexpr int usage_exit = 64;
constexpr int stop_exit = 255;
constexpr int cannot_create_exit = 73;

struct ChosenFrontend {
    std::unique_ptr<Frontend> frontend;  // none: `why` says what is missing
    PlatformOptions::Mode mode;
    std::string why;
};

// An explicit choice is taken or refused; the automatic one is a window
// where a display exists and SDL can open one, else this terminal where
// standard input and output are one, else headless.
ChosenFrontend make_frontend(const PlatformOptions& o, const std::string& title) {
    using Mode = PlatformOptions::Mode;
    ChosenFrontend c{nullptr, o.mode, {}};
    if (o.mode == Mode::window || (o.mode == Mode::automatic && display_available())) {
        c.frontend = make_window_frontend(o, title, c.why);
        c.mode = Mode::window;
        if (c.frontend || o.mode == Mode::window) return c;
    }
    if (o.mode == Mode::terminal || (o.mode == Mode::automatic && terminal_available())) {
        c.frontend = make_terminal_frontend(o, c.why);
        c.mode = Mode::terminal;
        return c;
    }
    c.mode = Mode::headless;
    c.frontend = make_headless_frontend(o, c.why);
    return c;
}

std::string program_name(const char* argv0) {
    std::string s = argv0 ? argv0 : "zine";
    return s.substr(s.find_last_of('/') + 1);
}
}  // namespace

int run_program(int argc, char** argv, void (*body)(), void (*export_body)()) {
    PlatformOptions options = parse_platform_options(argc, argv);
    if (options.help) {
        std::fputs(platform_options_help(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s\n", options.error.c_str());
        return usage_exit;
    }
    const bool exporting = !options.export_dir.empty();
    if (exporting) {
        std::string why;
        if (!export_body) {
            std::fprintf(stderr, "this program has nothing to export\n");
            return usage_exit;
        }
        if (!begin_export({options.export_dir, options.export_font}, why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return cannot_create_exit;
        }
        options.mode = PlatformOptions::Mode::headless;
        options.realtime = false;
        body = export_body;
    }
    // Before a frontend turns the terminal raw or opens a window: a stop
    // that comes while it does is kept for the first wait and ends in the
    // safe stop, instead of the default action leaving the terminal raw.
    install_stop_signals();
    ChosenFrontend chosen = make_frontend(options, program_name(argc > 0 ? argv[0] : nullptr));
    if (!chosen.frontend) {
        std::fprintf(stderr, "%s\n", chosen.why.c_str());
        return 1;
    }
    std::unique_ptr<Frontend> frontend = std::move(chosen.frontend);
    options.mode = chosen.mode;
    bool realtime = options.realtime || options.mode == PlatformOptions::Mode::window ||
                    options.mode == PlatformOptions::Mode::terminal;
    Machine machine(realtime, options.heap_bytes ? options.heap_bytes : DosHeap::default_bytes);
    machine.cpu_class = options.cpu_class;
    if (options.disk_free >= 0) machine.files.set_disk_free(options.disk_free);
    attach_machine(&machine);
    machine.host = frontend.get();
    // Sound: the host's device in real-time runs, machine time (and --wav) otherwise.
    std::unique_ptr<AudioOutput> audio =
        open_audio_output(realtime && options.mode != PlatformOptions::Mode::headless, options.wav_path);
    machine.audio = audio.get();

    int exit_code = 0;
    bool hand_off = true;
    try {
        console_init();
        body();
    } catch (const ProgramExit& e) {
        exit_code = e.code;
    } catch (const RuntimeError& e) {
        machine.begin_safe_stop();
        run_safe_stop();
        write_line(runtime_error_line(e));
        exit_code = e.code;
    } catch (const ExportFailed& e) {
        // Whatever page was being exported is still on the screen: not for the terminal.
        std::fprintf(stderr, "%s\n", e.message.c_str());
        exit_code = cannot_create_exit;
        hand_off = false;
    } catch (const StopRequest&) {
        machine.begin_safe_stop();
        run_safe_stop();
        exit_code = stop_exit;
    }
    if (audio) audio->finish(machine);
    machine.audio = nullptr;
    frontend->finish(machine, exit_code);
    if (hand_off) hand_screen_to_terminal(machine, frontend->colour_handoff());
    machine.host = nullptr;
    attach_machine(nullptr);
    return exit_code;
}
