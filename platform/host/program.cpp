#include "host/program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "audio/audio_output.h"
#include "console/console.h"
#include "console/runtime.h"
#include "frontends/frontend.h"
#include "frontends/options.h"
#include "host/magazine_folder.h"
#include "host/page_export.h"
#include "host/pictures_folder.h"
#include "host/remembered.h"
#include "host/screen_handoff.h"
#include "pc/dos_files.h"
#include "pc/machine.h"

namespace {
// Exit codes of the edges around the programs (sysexits.h where one fits).
constexpr int no_screen_exit = 1;
constexpr int usage_exit = 64;
constexpr int no_folder_exit = 66;
constexpr int cannot_create_exit = 73;
constexpr int write_failed_exit = 74;
constexpr int stop_exit = 255;

struct ChosenFrontend {
    std::unique_ptr<Frontend> frontend;  // none: `why` says what is missing
    PlatformOptions::Mode mode;
    std::string why;
};

#ifdef __EMSCRIPTEN__
// The browser build has the page's canvas and nothing else.
ChosenFrontend make_frontend(const PlatformOptions& o, const std::string&) {
    return {make_browser_frontend(o), PlatformOptions::Mode::browser, {}};
}
#else
// An explicit choice is taken or refused; the automatic one is a window
// where a display exists and SDL can open one, else this terminal where
// standard input and output are one. Headless runs only when asked for:
// a program that nobody can see or answer is no use to a person.
ChosenFrontend make_frontend(const PlatformOptions& o, const std::string& title) {
    using Mode = PlatformOptions::Mode;
    ChosenFrontend c{nullptr, o.mode, {}};
    switch (o.mode) {
        case Mode::headless:
            c.frontend = make_headless_frontend(o, c.why);
            return c;
        case Mode::window:
            c.frontend = make_window_frontend(o, title, c.why);
            return c;
        case Mode::terminal:
            c.frontend = make_terminal_frontend(o, c.why);
            return c;
        case Mode::automatic:
        case Mode::browser:  // the browser build's alone: never asked for here
            break;
    }
    std::string no_window = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    if (display_available()) {
        c.frontend = make_window_frontend(o, title, no_window);
        c.mode = Mode::window;
        if (c.frontend) return c;
    }
    if (terminal_available()) {
        c.frontend = make_terminal_frontend(o, c.why);
        c.mode = Mode::terminal;
        return c;
    }
    c.why = no_window + ", and standard input and output are not a terminal; to run without a screen, use --headless";
    return c;
}
#endif

// The audio device a stop leaves playing its last block: still referred to,
// so that nobody takes it for lost.
AudioOutput* audio_left_to_the_process_end = nullptr;

// --help, --version, --list: the text on standard output, and a failure to
// write it (a full disk, a closed pipe) said and given as the exit code.
int print_text(const ProgramInfo& program, const char* what, const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written) return 0;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program.name, what, std::strerror(errno));
    return write_failed_exit;
}

int refuse(const ProgramInfo& program, const std::string& why, int code) {
    std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
    return code;
}

bool has_sound_config(const ProgramInfo& program, const MagazineFolder& folder) {
    DosFiles files;
    files.set_shared_dir(folder.shared);
    DosResult r = files.open(program.magazine.sound_config, DosOpenMode::read);
    if (r.ok()) files.close(int(r.value));
    return r.ok();
}

// Said on stderr where a person sees it: the magazine's own line about
// its sound configuration is cleared from the screen at once.
void note_missing_sound(const ProgramInfo& program, const MagazineFolder& folder) {
    const MagazineIdentity& m = program.magazine;
    std::fprintf(stderr, "%s: no %s in %s, so there is no music; %s chooses the sound card.\n", program.name,
                 m.sound_config, folder.path.c_str(), folder.shared.empty() ? m.setup_built : m.setup_installed);
}

std::string current_folder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string() : here.string();
}

// What this run leaves for the next: the window as it was at the end, and
// the sound as asked for now or before. Written only when it changed.
void remember(const ProgramInfo& program, const std::string& path, const Remembered& before, const Frontend& frontend,
              int volume, bool muted) {
    Remembered after = before;
    if (const std::optional<WindowPlacement> window = frontend.window_placement()) after.window = *window;
    after.volume = volume;
    after.mute = muted;
    std::string why;
    if (after != before && !write_remembered(path, after, why))
        std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
}

// After "Runtime error 002": the folder the files were looked for in.
void hint_missing_files(const ProgramInfo& program, const MagazineFolder& folder) {
    if (holds_magazine(program.magazine, folder.path) || !folder.shared.empty()) return;
    std::fprintf(stderr,
                 "%s: the magazine's files were looked for in %s and are not there.\n"
                 "Run it from the magazine's folder (build/magazine in a build), or give that folder with --dir DIR.\n",
                 program.name, folder.path.c_str());
}
}  // namespace

int run_program(const ProgramInfo& info, int argc, char** argv, const ProgramBody& body,
                const ExportBody& export_body) {
    // First of all: a stop that comes while anything below runs (a frontend
    // turning the terminal raw or opening a window) is kept for the first
    // wait and ends in the safe stop, instead of the default action.
    install_stop_signals();
    // Messages name the program as it was called (installed, `moonquill`).
    const std::string called = argc > 0 && argv[0] ? argv[0] : info.name;
    const std::string name = called.substr(called.find_last_of('/') + 1);
    ProgramInfo program = info;
    program.name = name.c_str();
    PlatformOptions options = parse_platform_options(program, argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help' for more.\n", program.name, options.error.c_str(),
                     platform_usage_line(program).c_str(), program.name);
        return usage_exit;
    }
    if (options.help) return print_text(program, "the help", platform_options_help(program));
    if (options.version) return print_text(program, "the version", platform_version_text(program));
    if (options.list) return print_text(program, "the list", program.contents ? program.contents() : std::string());
#ifdef __EMSCRIPTEN__
    // The page's address may name an article (#article=NAME): it is opened
    // by the same route as --article, typed before any other keys. A name
    // no menu opens is said and the magazine starts at its first screen, as
    // a link that went stale should.
    if (options.article.empty()) {
        const std::string linked = page_link_article();
        if (open_article_first(program, linked, options.keys))
            options.article = linked;
        else if (!linked.empty())
            std::fprintf(stderr, "%s: no article is called %s\n", program.name, linked.c_str());
    }
#endif
    const bool exporting = !options.export_dir.empty();
    PageExport page_export{options.export_dir, options.export_font, {}};
    if (exporting) {
        std::string why;
        if (!export_body) return refuse(program, "this program has nothing to export", usage_exit);
        if (!begin_export(page_export, why)) return refuse(program, why, cannot_create_exit);
        options.realtime = false;
    }
    MagazineFolder folder = choose_magazine_folder(program.magazine, options.dir);
    if (!folder.error.empty()) return refuse(program, folder.error, no_folder_exit);
    // Screenshots go where the person who started the program looks.
    options.screenshot_dir = pictures_folder(current_folder(), installed_share_dir(program.magazine));
    std::string why_not_entered;
    if (!enter_magazine_folder(folder, why_not_entered)) return refuse(program, why_not_entered, no_folder_exit);

    const bool headless = options.mode == PlatformOptions::Mode::headless;
    // A person's runs remember the window and the sound for the next one;
    // a headless run is the same whatever ran before it.
    const std::string remembered_file =
        headless || options.mode == PlatformOptions::Mode::browser ? "" : remembered_path(program.magazine.folder);
    const Remembered remembered = read_remembered(remembered_file);
    apply_remembered(options, remembered);
    const int volume = options.volume.value_or(100);
    const bool muted = options.mute.value_or(false);
    // The recording opens first: a place that takes no file is refused
    // before anything is shown.
    std::unique_ptr<AudioOutput> audio;
    if (headless) {
        audio = open_audio_output(false, options.wav_path);
        if (!audio->failure().empty()) return refuse(program, audio->failure(), cannot_create_exit);
    }
    ChosenFrontend chosen = make_frontend(options, program.title);
    if (!chosen.frontend) return refuse(program, chosen.why, headless ? cannot_create_exit : no_screen_exit);
    std::unique_ptr<Frontend> frontend = std::move(chosen.frontend);
    options.mode = chosen.mode;
    const bool realtime = options.realtime || !headless;
    const bool sound_note = *program.magazine.sound_config && !headless && !has_sound_config(program, folder);
    if (sound_note && options.mode == PlatformOptions::Mode::window) note_missing_sound(program, folder);

    Machine machine(realtime, options.heap_bytes ? options.heap_bytes : DosHeap::default_bytes);
    machine.cpu_class = options.cpu_class;
    machine.files.set_shared_dir(folder.shared);
    if (options.disk_free >= 0) machine.files.set_disk_free(options.disk_free);
    machine.host = frontend.get();
    // Sound: the host's device where a person listens, machine time (and
    // --wav) in headless runs.
    if (!audio) audio = open_audio_output(!muted, {});
    audio->set_host_volume(volume);
    // Said once where a person sees it: at once beside a window, after the
    // run in a terminal (which the line would cut across).
    std::string no_audio;
    audio->on_unavailable = [&](const std::string& why) {
        no_audio = std::string(program.name) + ": no audio device: " + why + "; the magazine runs without music\n";
        if (options.mode != PlatformOptions::Mode::terminal) std::fputs(no_audio.c_str(), stderr);
    };
    machine.audio = audio.get();
    Console con(machine, audio.get());

    int exit_code = 0;
    bool missing_file = false;
    bool hand_off = true;
    std::string runtime_error_what;  // the file and why, after the screen is handed over
    try {
        console_init(con);
        if (exporting)
            export_body(con, page_export);
        else
            body(con);
    } catch (const ProgramExit& e) {
        exit_code = e.code;
    } catch (const RuntimeError& e) {
        machine.begin_safe_stop();
        run_safe_stop(con);
        write_line(con, runtime_error_line(e));
        exit_code = e.code;
        missing_file = e.code == 2;
        runtime_error_what = e.what;
    } catch (const ExportFailed& e) {
        // Whatever page was being exported is still on the screen: not for the terminal.
        std::fprintf(stderr, "%s: %s\n", program.name, e.message.c_str());
        exit_code = cannot_create_exit;
        hand_off = false;
    } catch (const StopRequest&) {
        machine.begin_safe_stop();
        run_safe_stop(con);
        exit_code = stop_exit;
    }
    if (audio) audio->finish(machine);
    machine.audio = nullptr;
    frontend->finish(machine, exit_code);
    if (hand_off) hand_screen_to_terminal(machine, frontend->colour_handoff());
    machine.host = nullptr;
    // The screen's runtime error line names no file: this line does.
    if (!runtime_error_what.empty()) std::fprintf(stderr, "%s: %s\n", program.name, runtime_error_what.c_str());
    if (!remembered_file.empty()) remember(program, remembered_file, remembered, *frontend, volume, muted);
    if (missing_file) hint_missing_files(program, folder);
    if (sound_note && options.mode == PlatformOptions::Mode::terminal) note_missing_sound(program, folder);
    if (!no_audio.empty() && options.mode == PlatformOptions::Mode::terminal) std::fputs(no_audio.c_str(), stderr);
    for (const std::string& failure : {frontend->failure(), audio ? audio->failure() : std::string()}) {
        if (failure.empty()) continue;
        std::fprintf(stderr, "%s: %s\n", program.name, failure.c_str());
        if (exit_code == 0) exit_code = write_failed_exit;
    }
    // A stop does not wait for the host's audio device to finish the block
    // it is playing (a fifth of a second, more with SDL's dummy driver):
    // the device goes with the process, which ends now.
    if (exit_code == stop_exit && !headless) audio_left_to_the_process_end = audio.release();
    return exit_code;
}
