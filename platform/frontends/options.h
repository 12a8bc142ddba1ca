#pragma once
// The command line of both programs: the platform's options (where the
// screen goes, headless runs, the magazine's folder) and nothing else. An
// option that is not understood, or that does not apply to the program or
// to the chosen frontend, is refused; the table in options.cpp holds one
// line per option and says which program takes it.
#include <cstdint>
#include <string>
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
    // The keys that open the article of that name from the program's first
    // screen, worked out from its menus; empty when no menu opens one (and
    // for a program without articles, which leaves this unset).
    std::string (*article_keys)(const std::string& name) = nullptr;
};

struct PlatformOptions {
    enum class Mode { automatic, headless, window, terminal, browser } mode = Mode::automatic;
    std::vector<ScriptItem> keys;
    std::string transcript_path;  // absolute, so --dir does not move them
    std::string png_dir;
    std::string wav_path;
    std::string record_path;  // headless: an animated GIF of every frame change
    int snap_every_ms = 0;    // headless: a snapshot every N ms of machine time; 0: none
    std::string export_dir;   // zine: export the pages into this folder and end
    int export_font = 6;      // the font of the exported pictures (6: the built-in one)
    std::string dir;          // --dir: the magazine's folder to run in
    std::string article;      // an article to open at the start (the browser page's #article=NAME)
    bool realtime = false;
    bool help = false;
    bool version = false;
    bool square_pixels = false;
    int cpu_class = 386;
    std::size_t heap_bytes = 0;   // 0: the machine's default
    std::int64_t disk_free = -1;  // -1: unlimited
    std::string program = "zine";
    std::string data_folder;  // the magazine's folder name, for caches of its own
    std::string error;        // a refused option or key token
};

PlatformOptions parse_platform_options(const ProgramInfo& program, int argc, char** argv);
// "Usage: NAME [options]", the description and the options NAME takes.
std::string platform_options_help(const ProgramInfo& program);
std::string platform_usage_line(const ProgramInfo& program);
std::string platform_version_text(const ProgramInfo& program);
