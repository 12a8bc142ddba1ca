#include "frontends/options.h"

#include <fstream>
#include <sstream>

namespace {
bool to_number(const std::string& s, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

const char* platform_options_help() {
    return "Platform options:\n"
           "  --window            run in a window (the default where a display exists)\n"
           "  --terminal          run in this terminal (the default on a text terminal)\n"
           "  --square-pixels     window: whole-number scaling with square pixels instead of 4:3\n"
           "  --headless          run without any display, on virtual time\n"
           "  --keys SCRIPT       headless: keys to type (Enter Esc Space Backspace Tab Up Down\n"
           "                      Left Right Home End PgUp PgDn Ins Del \"text\" char:N Ctrl-Break\n"
           "                      wait:N snap)\n"
           "  --keys-file FILE    headless: read the key script from FILE\n"
           "  --transcript FILE   headless: write a JSON line per snapshot\n"
           "  --png DIR           headless: write a PNG picture per snapshot\n"
           "  --wav FILE          headless: write the sound output\n"
           "  --record FILE      headless: write every frame change as an animated GIF\n"
           "  --snap-every MS    headless: a snapshot every MS milliseconds of machine time, at\n"
           "                      the start of a frame (1: every frame)\n"
           "  --export DIR       zine: write every article and picture into DIR (PNG, ANSI, text,\n"
           "                      HTML, index.html) and end; runs no menus, needs no display\n"
           "  --font N           zine --export: the font 0-6 of the pictures (6: built-in, default)\n"
           "  --realtime          headless: use the real clock instead of virtual time\n"
           "  --cpu N             emulate an N processor (286 is refused by the magazine)\n"
           "  --heap-kb N         size of the DOS heap in KiB\n"
           "  --disk-free N       writes fail after N more bytes, as on a full disk\n"
           "  --help              this text\n";
}

PlatformOptions parse_platform_options(int argc, char** argv) {
    PlatformOptions o;
    std::string script;
    bool have_script = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                o.error = "option " + a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--headless")
            o.mode = PlatformOptions::Mode::headless;
        else if (a == "--window")
            o.mode = PlatformOptions::Mode::window;
        else if (a == "--terminal")
            o.mode = PlatformOptions::Mode::terminal;
        else if (a == "--square-pixels")
            o.square_pixels = true;
        else if (a == "--realtime")
            o.realtime = true;
        else if (a == "--help")
            o.help = true;
        else if (a == "--keys") {
            if (!value(v)) return o;
            script += " " + v;
            have_script = true;
        } else if (a == "--keys-file") {
            if (!value(v)) return o;
            std::ifstream in(v);
            if (!in) {
                o.error = "cannot read key script file " + v;
                return o;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            script += " " + ss.str();
            have_script = true;
        } else if (a == "--transcript") {
            if (!value(o.transcript_path)) return o;
        } else if (a == "--png") {
            if (!value(o.png_dir)) return o;
        } else if (a == "--wav") {
            if (!value(o.wav_path)) return o;
        } else if (a == "--record") {
            if (!value(o.record_path)) return o;
        } else if (a == "--export") {
            if (!value(o.export_dir)) return o;
        } else if (a == "--snap-every" || a == "--font") {
            if (!value(v)) return o;
            const bool snap = a == "--snap-every";
            if (!to_number(v, n) || (snap ? n < 1 || n > 3600000 : n < 0 || n > 6)) {
                o.error = snap ? "option --snap-every needs a number of milliseconds from 1 to 3600000"
                               : "option --font needs a font number from 0 to 6";
                return o;
            }
            (snap ? o.snap_every_ms : o.export_font) = int(n);
        } else if (a == "--cpu" || a == "--heap-kb" || a == "--disk-free") {
            if (!value(v)) return o;
            if (!to_number(v, n) || n < 0) {
                o.error = "option " + a + " needs a number";
                return o;
            }
            if (a == "--cpu")
                o.cpu_class = int(n);
            else if (a == "--heap-kb")
                o.heap_bytes = std::size_t(n) * 1024;
            else
                o.disk_free = n;
        }
        // anything else: not ours, and the programs read no arguments
    }
    if (have_script) {
        KeyScriptResult r = parse_key_script(script);
        if (!r.error.empty()) o.error = r.error;
        o.keys = std::move(r.items);
    }
    return o;
}
