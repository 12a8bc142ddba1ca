/*
 * Keeps the window, volume and mute between runs in a small text file, one setting a line with its
 * name first. Reading falls back to the defaults of Remembered for whatever is missing or out of
 * range, so a first run needs no special case. Writing goes through a second file that is renamed
 * over the old one. apply_remembered then fills in only what the command line left open.
 */
#include "host/remembered.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/magazine_folder.h"

namespace {
std::string state_home() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return state;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/state";
    return {};
}
}  // namespace

// Empty when there is no absolute state or home folder; read_remembered takes that as nothing
// remembered, and run_program then skips the write.
std::string remembered_path(const std::string& folder) {
    const std::string home = state_home();
    if (home.empty() || folder.empty()) return {};
    return home + "/" + folder + "/remembered";
}

Remembered parse_remembered(const std::string& text) {
    Remembered r;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        // Names not listed here are skipped, which is also how the # lines of remembered_text
        // pass. When a name comes twice, the later valid line wins.
        if (name == "window") {
            WindowPlacement w;
            int placed = 0, fullscreen = 0;
            // The order of fields must match remembered_text: window 40 30 1 1280 800 0 is a
            // placed 1280 by 800 window at 40, 30, not fullscreen. A short line or a size outside
            // 1 to 16384 leaves r.window as it was.
            if (in >> w.x >> w.y >> placed >> w.w >> w.h >> fullscreen && w.w > 0 && w.h > 0 && w.w <= 16384 &&
                w.h <= 16384) {
                w.placed = placed != 0;
                w.fullscreen = fullscreen != 0;
                r.window = w;
            }
        } else if (name == "volume") {
            int v = 0;
            if (in >> v && v >= 0 && v <= 100) r.volume = v;
        } else if (name == "mute") {
            int m = 0;
            if (in >> m) r.mute = m != 0;
        }
    }
    return r;
}

std::string remembered_text(const Remembered& r) {
    std::ostringstream out;
    out << "# What the last run left for the next on this computer.\n";
    if (r.window) {
        const WindowPlacement& w = *r.window;
        out << "# window X Y PLACED WIDTH HEIGHT FULLSCREEN\n"
            << "window " << w.x << ' ' << w.y << ' ' << int(w.placed) << ' ' << w.w << ' ' << w.h << ' '
            << int(w.fullscreen) << '\n';
    }
    out << "volume " << r.volume << "\nmute " << int(r.mute) << '\n';
    return out.str();
}

Remembered read_remembered(const std::string& path) {
    if (path.empty()) return {};
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return parse_remembered(text.str());
}

bool write_remembered(const std::string& path, const Remembered& r, std::string& why) {
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (!make_private_folders(folder)) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string fresh = path + ".new";
    ::unlink(fresh.c_str());  // whatever stands there, a link included, is not written through
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string text = remembered_text(r);
    // A short write counts as failure, so a cut-off text is never renamed into place.
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The close comes before the && so that it runs even after a failed write.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(fresh.c_str(), path.c_str()) == 0;
    if (!ok) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(fresh.c_str());
    }
    return ok;
}

// A size or scale asked for now also sets aside the remembered fullscreen, which would hide it;
// the remembered position still applies. With window_scale 2 and a remembered fullscreen window at
// 40, 30, only the 40, 30 and its placed flag are taken.
void apply_remembered(PlatformOptions& o, const Remembered& r) {
    const bool size_asked = o.window.w > 0 || o.window_scale > 0;
    const bool fullscreen_asked = o.window.fullscreen;
    if (r.window) {
        const WindowPlacement& w = *r.window;
        o.window.x = w.x;
        o.window.y = w.y;
        o.window.placed = w.placed;
        if (!size_asked && !o.window.w) {
            o.window.w = w.w;
            o.window.h = w.h;
        }
        o.window.fullscreen = fullscreen_asked || (!size_asked && w.fullscreen);
    }
    if (!o.volume) o.volume = r.volume;
    if (!o.mute) o.mute = r.mute;
}
