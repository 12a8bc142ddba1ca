#pragma once
// What a reader's last run leaves for the next on this computer: the
// window's place, size and full-screen state, and the sound's volume and
// mute. Kept in the XDG state folder ($XDG_STATE_HOME/FOLDER/remembered,
// ~/.local/state/... by default) as lines of a name and numbers; a line
// that cannot be read is passed over, so a spoiled file costs only what it
// spoiled. Headless runs neither read nor write it.
#include <optional>
#include <string>

#include "frontends/options.h"

struct Remembered {
    std::optional<WindowPlacement> window;
    int volume = 100;  // percent
    bool mute = false;
    bool operator==(const Remembered&) const = default;
};

// The file for the magazine's folder name `folder`; empty where neither
// XDG_STATE_HOME nor HOME says where it goes.
std::string remembered_path(const std::string& folder);

// What the file says; the defaults where it is missing or unreadable.
Remembered read_remembered(const std::string& path);
Remembered parse_remembered(const std::string& text);
std::string remembered_text(const Remembered& r);

// Writes the file whole (a new file renamed over the old), making the
// folders it needs for this user alone; false with `why` on failure.
bool write_remembered(const std::string& path, const Remembered& r, std::string& why);

// The command line over what was remembered: a size or full screen asked
// for replaces the remembered one (a size asked for leaves full screen
// off), a volume or mute asked for replaces the remembered sound.
void apply_remembered(PlatformOptions& o, const Remembered& r);
