#include "frontends/options.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef MOONQUILL_VERSION
#define MOONQUILL_VERSION "unknown"
#endif

namespace {
using Mode = PlatformOptions::Mode;

// What the parse has gathered so far.
struct Parse {
    PlatformOptions o;
    std::string script;
    bool have_script = false;
    bool mode_given = false;
};

// Which frontend an option belongs to: a headless option refuses every
// other frontend, a window option refuses an explicit terminal or headless.
enum class For { any, headless, window };

struct OptionSpec {
    const char* name;
    const char* value;  // the value's name in the help, or none for a flag
    unsigned programs;  // ProgramInfo::Kind bits
    For frontend;
    const char* help;
    bool (*apply)(Parse& p, const std::string& value, std::string& error);
};

bool to_number(const std::string& s, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool number(const std::string& name, const std::string& v, long long& n, std::string& error) {
    if (to_number(v, n) && n >= 0) return true;
    error = "option " + name + " needs a number, not '" + v + "'";
    return false;
}

// A whole number from `low` to `high` into `out`; otherwise the error says
// that option `name` needs `what` in that range.
bool number_from_to(const char* name, const std::string& v, long long low, long long high, const char* what, int& out,
                    std::string& error) {
    long long n = 0;
    if (!to_number(v, n) || n < low || n > high) {
        error = std::string("option ") + name + " needs " + what + " from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    out = int(n);
    return true;
}

bool set_mode(Parse& p, Mode m, std::string& error) {
    if (p.mode_given && p.o.mode != m) {
        error = "choose one of --window, --terminal and --headless";
        return false;
    }
    p.o.mode = m;
    p.mode_given = true;
    return true;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path a = std::filesystem::absolute(path, ec);
    return ec ? path : a.lexically_normal().string();
}

// The options that name an output place: made absolute at once, so that
// --dir, which changes the current folder, never moves them.
template <std::string PlatformOptions::*field>
bool set_path(Parse& p, const std::string& value, std::string&) {
    p.o.*field = absolute(value);
    return true;
}

bool add_script(Parse& p, const std::string& text) {
    p.script += " " + text;
    p.have_script = true;
    return true;
}

// The processors the machine can be; the magazine refuses those before the 386.
bool cpu_class_of(const std::string& v, int& out) {
    static const struct {
        const char* name;
        int cls;
    } known[] = {{"8086", 86}, {"8088", 86}, {"186", 186}, {"286", 286}, {"386", 386}, {"486", 486}, {"586", 586}};
    for (const auto& k : known)
        if (v == k.name) {
            out = k.cls;
            return true;
        }
    return false;
}

// One line per option. A program's help lists the options whose `programs`
// include it, in this order.
const OptionSpec option_table[] = {
    {"--window", nullptr, ProgramInfo::any, For::any, "run in a window (the default where a display exists)",
     [](Parse& p, const std::string&, std::string& e) { return set_mode(p, Mode::window, e); }},
    {"--terminal", nullptr, ProgramInfo::any, For::any, "run in this terminal (the default on a text terminal)",
     [](Parse& p, const std::string&, std::string& e) { return set_mode(p, Mode::terminal, e); }},
    {"--headless", nullptr, ProgramInfo::any, For::any, "run without any display, on virtual time",
     [](Parse& p, const std::string&, std::string& e) { return set_mode(p, Mode::headless, e); }},
    {"--square-pixels", nullptr, ProgramInfo::any, For::window,
     "window: whole-number scaling with square pixels instead of 4:3",
     [](Parse& p, const std::string&, std::string&) { return p.o.square_pixels = true; }},
    {"--dir", "DIR", ProgramInfo::any, For::any, "run in the magazine folder DIR",
     [](Parse& p, const std::string& v, std::string&) {
         p.o.dir = v;
         return true;
     }},
    {"--keys", "SCRIPT", ProgramInfo::any, For::headless,
     "headless: keys to type (Enter Esc Space Backspace Tab Up Down\n"
     "Left Right Home End PgUp PgDn Ins Del \"text\" char:N Ctrl-Break\n"
     "wait:N snap)",
     [](Parse& p, const std::string& v, std::string&) { return add_script(p, v); }},
    {"--keys-file", "FILE", ProgramInfo::any, For::headless, "headless: read the key script from FILE",
     [](Parse& p, const std::string& v, std::string& e) {
         std::ifstream in(v);
         if (!in) {
             e = "cannot read key script file " + v;
             return false;
         }
         std::stringstream ss;
         ss << in.rdbuf();
         return add_script(p, ss.str());
     }},
    {"--transcript", "FILE", ProgramInfo::any, For::headless, "headless: write a JSON line per snapshot",
     set_path<&PlatformOptions::transcript_path>},
    {"--png", "DIR", ProgramInfo::any, For::headless, "headless: write a PNG picture per snapshot",
     set_path<&PlatformOptions::png_dir>},
    {"--wav", "FILE", ProgramInfo::zine, For::headless, "headless: write the sound output",
     set_path<&PlatformOptions::wav_path>},
    {"--record", "FILE", ProgramInfo::any, For::headless, "headless: write every frame change as an animated GIF",
     set_path<&PlatformOptions::record_path>},
    {"--snap-every", "MS", ProgramInfo::any, For::headless,
     "headless: a snapshot every MS milliseconds of machine time, at\n"
     "the start of a frame (1: every frame)",
     [](Parse& p, const std::string& v, std::string& e) {
         return number_from_to("--snap-every", v, 1, 3600000, "a number of milliseconds", p.o.snap_every_ms, e);
     }},
    {"--export", "DIR", ProgramInfo::zine, For::any,
     "write every article and picture into DIR (PNG, ANSI, text,\n"
     "HTML, index.html) and end; runs no menus, needs no display",
     set_path<&PlatformOptions::export_dir>},
    {"--font", "N", ProgramInfo::zine, For::any, "--export: the font 0-6 of the pictures (6: built-in, default)",
     [](Parse& p, const std::string& v, std::string& e) {
         return number_from_to("--font", v, 0, 6, "a font number", p.o.export_font, e);
     }},
    {"--realtime", nullptr, ProgramInfo::any, For::headless, "headless: use the real clock instead of virtual time",
     [](Parse& p, const std::string&, std::string&) { return p.o.realtime = true; }},
    {"--cpu", "N", ProgramInfo::zine, For::any, "emulate an N processor (8086 186 286 386 486 586)",
     [](Parse& p, const std::string& v, std::string& e) {
         if (cpu_class_of(v, p.o.cpu_class)) return true;
         e = "option --cpu knows 8086, 8088, 186, 286, 386, 486 and 586, not '" + v + "'";
         return false;
     }},
    {"--heap-kb", "N", ProgramInfo::any, For::any, "size of the DOS heap in KiB",
     [](Parse& p, const std::string& v, std::string& e) {
         long long n = 0;
         if (!number("--heap-kb", v, n, e)) return false;
         p.o.heap_bytes = std::size_t(n) * 1024;
         return true;
     }},
    {"--disk-free", "N", ProgramInfo::any, For::any, "writes fail after N more bytes, as on a full disk",
     [](Parse& p, const std::string& v, std::string& e) {
         long long n = 0;
         if (!number("--disk-free", v, n, e)) return false;
         p.o.disk_free = n;
         return true;
     }},
    {"--version", nullptr, ProgramInfo::any, For::any, "print the version and exit",
     [](Parse& p, const std::string&, std::string&) { return p.o.version = true; }},
    {"-h, --help", nullptr, ProgramInfo::any, For::any, "this text",
     [](Parse& p, const std::string&, std::string&) { return p.o.help = true; }},
};

const OptionSpec* find_option(const std::string& arg, const ProgramInfo& program) {
    for (const OptionSpec& s : option_table) {
        if (!(s.programs & program.kind)) continue;
        // `name` may list several spellings: "-h, --help".
        std::stringstream names(s.name);
        for (std::string n; std::getline(names >> std::ws, n, ',');)
            if (arg == n) return &s;
    }
    return nullptr;
}

const char* frontend_flag(For f) { return f == For::headless ? "--headless" : "--window"; }
}  // namespace

std::string platform_usage_line(const ProgramInfo& program) {
    return std::string("Usage: ") + program.name + " [options]";
}

std::string platform_version_text(const ProgramInfo& program) {
    return std::string(program.name) + " (" + program.magazine.title + ") " + MOONQUILL_VERSION + "\n";
}

std::string platform_options_help(const ProgramInfo& program) {
    std::string out = platform_usage_line(program) + "\n" + program.description + "\n\nOptions:\n";
    for (const OptionSpec& s : option_table) {
        if (!(s.programs & program.kind)) continue;
        std::string head = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : "");
        head.resize(std::max<std::size_t>(head.size() + 2, 22), ' ');
        std::stringstream help(s.help);
        std::string line;
        bool first = true;
        while (std::getline(help, line)) {
            out += (first ? head : std::string(head.size(), ' ')) + line + "\n";
            first = false;
        }
    }
    return out;
}

PlatformOptions parse_platform_options(const ProgramInfo& program, int argc, char** argv) {
    Parse p;
    p.o.program = program.name;
    p.o.data_folder = program.magazine.folder;
    std::vector<const OptionSpec*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const OptionSpec* spec = find_option(a, program);
        if (!spec) {
            p.o.error = a.rfind("-", 0) == 0 ? "unknown option " + a : "unexpected argument '" + a + "'";
            return p.o;
        }
        std::string v;
        if (spec->value) {
            if (i + 1 >= argc) {
                p.o.error = "option " + a + " needs a value";
                return p.o;
            }
            v = argv[++i];
        }
        if (!spec->apply(p, v, p.o.error)) return p.o;
        given.push_back(spec);
    }
    // An export runs headless whatever the rest says.
    if (!p.o.export_dir.empty()) p.o.mode = Mode::headless;
    // Options of one frontend make no sense with another.
    for (const OptionSpec* s : given) {
        if (std::string(s->name) == "--font" && p.o.export_dir.empty()) {
            p.o.error = "option --font needs --export";
            return p.o;
        }
        const bool refused = (s->frontend == For::headless && p.o.mode != Mode::headless) ||
                             (s->frontend == For::window && p.o.mode != Mode::window && p.o.mode != Mode::automatic);
        if (refused) {
            p.o.error = std::string("option ") + s->name + " needs " + frontend_flag(s->frontend);
            return p.o;
        }
    }
    if (p.have_script) {
        KeyScriptResult r = parse_key_script(p.script);
        if (!r.error.empty()) p.o.error = r.error;
        p.o.keys = std::move(r.items);
    }
    return p.o;
}
