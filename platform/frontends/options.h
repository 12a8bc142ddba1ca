#pragma once
// The command line of both programs: the platform's options (where the
// screen goes, the window and the sound, headless runs, the magazine's
// folder, the article to open) and nothing else. An option that is not
// understood, or that does not apply to the program or to the chosen
// frontend, is refused; the table in options.cpp holds one line per option
// and says which program takes it. --help, the manual pages and the README
// are all made from that table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/key_script.h"

// What the platform knows of the magazine a program belongs to, as the
// program's entry describes it: the platform names no magazine itself.
struct MagazineIdentity {
    const char* title = "";       // in the version line
    const char* folder = "";      // share/FOLDER installed; the user's files and caches under FOLDER
    const char* edition = "";     // the user's files: $XDG_DATA_HOME/FOLDER/EDITION
    const char* probe_file = "";  // a file only a folder of the magazine holds
    // A missing sound configuration is said on stderr (the program's own
    // line leaves the screen at once), naming the setup program to run;
    // empty for a program that plays no music.
    const char* sound_config = "";
    const char* setup_built = "";
    const char* setup_installed = "";
};

// Which program a run is: the options it takes and how it introduces itself.
struct ProgramInfo {
    enum Kind : unsigned { zine = 1, setup = 2, any = zine | setup };
    Kind kind = zine;
    const char* name = "zine";     // in messages and screenshot names
    const char* title = "";        // the window's title
    const char* description = "";  // the one line under "Usage:"
    MagazineIdentity magazine;
    // A program whose screens open articles: what --list prints (its
    // screens and articles, with the name each article is opened by), and
    // the key script that opens the article NAME from the program's first
    // screen, or none when no article has that name.
    std::string (*contents)() = nullptr;
    std::optional<std::string> (*article_keys)(std::string_view name) = nullptr;
};

// The window's place, size and full-screen state: asked for on the command
// line, or as the last run left it.
struct WindowPlacement {
    int x = 0, y = 0;     // the window's top left corner on the desktop
    bool placed = false;  // whether x and y say anything (else centred)
    int w = 0, h = 0;     // 0: the window's own choice
    bool fullscreen = false;
    bool operator==(const WindowPlacement&) const = default;
};

struct PlatformOptions {
    enum class Mode { automatic, headless, window, terminal, browser } mode = Mode::automatic;
    // The keys typed at the start: a headless run's script, and the way to
    // the article of --article in every frontend.
    std::vector<ScriptItem> keys;
    std::string transcript_path;  // absolute, so --dir does not move them
    std::string png_dir;
    std::string wav_path;
    std::string record_path;     // headless: an animated GIF of every frame change
    int snap_every_ms = 0;       // headless: a snapshot every N ms of machine time; 0: none
    std::string export_dir;      // zine: export the pages into this folder and end
    int export_font = 6;         // the font of the exported pictures (6: the built-in one)
    std::string dir;             // --dir: the magazine's folder to run in
    std::string screenshot_dir;  // where the window saves its pictures (absolute; empty: nowhere)
    std::string article;         // --article: the article opened at the start
    bool list = false;           // --list: print the program's contents and end
    bool realtime = false;
    bool help = false;
    bool version = false;
    bool square_pixels = false;
    // The window as asked for (--fullscreen, --scale, --size), or as the
    // last run left it when nothing was asked; see `window_asked`.
    WindowPlacement window;
    bool window_asked = false;
    int window_scale = 0;  // --scale N; 0: not asked
    // The sound on this computer (not the magazine's own volume menu): a
    // percentage and a mute, when asked for.
    std::optional<int> volume;
    std::optional<bool> mute;
    int cpu_class = 386;
    std::size_t heap_bytes = 0;   // 0: the machine's default
    std::int64_t disk_free = -1;  // -1: unlimited
    std::string program = "zine";
    std::string data_folder;  // the magazine's folder name, for caches of its own
    std::string error;        // a refused option or key token
};

PlatformOptions parse_platform_options(const ProgramInfo& program, int argc, char** argv);

// Puts the keys that open the article `name` from the program's first
// screen before `keys`; false, leaving them as they were, when no article
// has that name. --article and the browser page's #article= both come here.
bool open_article_first(const ProgramInfo& program, const std::string& name, std::vector<ScriptItem>& keys);
// "Usage: NAME [options]", the description and the options NAME takes.
std::string platform_options_help(const ProgramInfo& program);
std::string platform_usage_line(const ProgramInfo& program);
// The version line, the copyright and the licence.
std::string platform_version_text(const ProgramInfo& program);

// The options as the manual pages and the README list them, from the same
// table as --help and the parser: every spelling with its value, the
// programs that take it, and what it does (ranges included) as one text.
struct OptionDoc {
    std::vector<std::string> names;  // "-h", "--help"
    std::string value;               // "N", "DIR"; empty for a flag
    unsigned programs = 0;           // ProgramInfo::Kind bits
    std::string help;
};
std::vector<OptionDoc> platform_option_docs();
