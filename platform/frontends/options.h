#pragma once
// The platform options both programs accept. Every other argument is
// ignored: the programs themselves read no command line.
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/key_script.h"

struct PlatformOptions {
    enum class Mode { automatic, headless, window, terminal } mode = Mode::automatic;
    std::vector<ScriptItem> keys;
    std::string transcript_path;
    std::string png_dir;
    std::string wav_path;
    std::string record_path;  // headless: an animated GIF of every frame change
    int snap_every_ms = 0;    // headless: a snapshot every N ms of machine time; 0: none
    std::string export_dir;   // zine: export the pages into this folder and end
    int export_font = 6;      // the font of the exported pictures (6: the built-in one)
    bool realtime = false;
    bool help = false;
    bool square_pixels = false;
    int cpu_class = 386;
    std::size_t heap_bytes = 0;   // 0: the machine's default
    std::int64_t disk_free = -1;  // -1: unlimited
    std::string error;            // a refused option or key token
};

PlatformOptions parse_platform_options(int argc, char** argv);
const char* platform_options_help();
