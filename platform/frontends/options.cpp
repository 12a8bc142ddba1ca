/*
 * Reads the command line against one table and makes the help and the option lists from the same
 * table. parse_platform_options finds the row for each argument, fetches its value, checks a
 * number's range and calls the row's apply, which writes into a Parse. Checks that involve several
 * options wait until all arguments are read, so the order on the line does not matter to them. Key
 * scripts are joined and parsed only after that, and the keys that open an article are put in
 * front last. A refused argument ends the parse with a message in error, and the rest of the
 * result is then incomplete.
 */
#include "frontends/options.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef MOONQUILL_VERSION
#define MOONQUILL_VERSION "unknown"
#endif
#ifndef MOONQUILL_COPYRIGHT
// This and the licence must expand to text whose first character can be tested:
// platform_version_text leaves out whichever is empty.
#define MOONQUILL_COPYRIGHT ""
#endif
#ifndef MOONQUILL_LICENCE
#define MOONQUILL_LICENCE ""
#endif

namespace {
using Mode = PlatformOptions::Mode;

// What the parse has gathered so far.
struct Parse {
    const ProgramInfo* program = nullptr;
    PlatformOptions o;
    // The text of all --keys and --keys-file options so far, in command line order; parsed once,
    // after the last argument.
    std::string script;
    bool have_script = false;
    // Tells an explicit mode from the automatic default, so that set_mode can refuse a second,
    // different one.
    bool mode_given = false;
};

// Which frontend an option belongs to: a headless option refuses every
// other frontend, a window option refuses an explicit terminal or headless.
enum class For { any, headless, window };

// A value as given, and as a whole number where the option takes one.
struct Value {
    std::string text;
    long long number = 0;
};

// One row of option_table. A row with a range needs a value name as well: help_text adds `value`
// to a string, and the parser fetches a value only where the name is set.
struct OptionSpec {
    const char* name;   // every spelling, "-h, --help"
    const char* value;  // the value's name in the help, or none for a flag
    unsigned programs;  // ProgramInfo::Kind bits
    For frontend;
    const char* help;
    // Stores the value. Returning false ends the parse, and error has to be filled in by then,
    // because the parser hands it to its caller as it stands.
    bool (*apply)(Parse& p, const Value& value, std::string& error);
    // A whole number's range, checked before `apply` and said in the help;
    // none where low > high. `usual` is the value without the option.
    long long low = 1, high = 0;
    const char* usual = nullptr;

    // The defaults, low 1 and high 0, are an empty range, which marks a row as not numeric.
    bool numeric() const { return low <= high; }
};

// The whole text has to be the number: stoll stops at the first other character, so for "12x" used
// is 2 and not 3, and the text is refused. stoll throws on text without digits and on values
// beyond long long; both end as false.
bool to_number(const std::string& s, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size() && !s.empty() && s[0] != ' ';
    } catch (...) {
        return false;
    }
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
bool set_path(Parse& p, const Value& value, std::string&) {
    // The field comes in as a template argument because apply is a plain function pointer, which
    // can carry no captured state.
    p.o.*field = absolute(value.text);
    return true;
}

bool add_script(Parse& p, const std::string& text) {
    // The blank keeps the last token of one option apart from the first of the next.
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

// The window's size: no smaller than the window lets itself be made, no
// larger than any screen.
constexpr long long min_window_w = 360, min_window_h = 200, max_window_side = 16384;

bool window_size(Parse& p, const Value& v, std::string& e) {
    // "800x600" splits at 3 into 800 and 600; in "800x600x2" the second part is "600x2", which
    // to_number refuses. A missing x is tested for first, before its position is used to cut the
    // text.
    const std::size_t x = v.text.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !to_number(v.text.substr(0, x), w) || !to_number(v.text.substr(x + 1), h) ||
        w < min_window_w || h < min_window_h || w > max_window_side || h > max_window_side) {
        e = "option --size needs WIDTHxHEIGHT in pixels, from " + std::to_string(min_window_w) + "x" +
            std::to_string(min_window_h) + " to " + std::to_string(max_window_side) + "x" +
            std::to_string(max_window_side) + ", not '" + v.text + "'";
        return false;
    }
    // The range check above keeps both within int, and w cannot be 0 here, so whole_line_error can
    // read a non-zero w as --size given.
    p.o.window.w = int(w);
    p.o.window.h = int(h);
    p.o.window_asked = true;
    return true;
}

// One line per option. A program's help lists the options whose `programs`
// include it, in this order.
const OptionSpec option_table[] = {
    {"--window", nullptr, ProgramInfo::any, For::any, "run in a window (the default where a display exists)",
     [](Parse& p, const Value&, std::string& e) { return set_mode(p, Mode::window, e); }},
    {"--terminal", nullptr, ProgramInfo::any, For::any,
     "run in this terminal (the default on a text terminal); 80x25 shows the whole screen, 80x24 follows the "
     "row that matters",
     [](Parse& p, const Value&, std::string& e) { return set_mode(p, Mode::terminal, e); }},
    {"--headless", nullptr, ProgramInfo::any, For::any, "run without any display, on virtual time",
     [](Parse& p, const Value&, std::string& e) { return set_mode(p, Mode::headless, e); }},
    {"--dir", "DIR", ProgramInfo::any, For::any,
     "run in the magazine folder DIR (a folder without the magazine's files keeps the reader's own files, "
     "in front of the installed ones)",
     [](Parse& p, const Value& v, std::string& e) {
         if (v.text.empty()) e = "option --dir needs a folder";
         p.o.dir = v.text;
         // error is still empty when apply is called, since an earlier refusal would have ended
         // the parse, so an empty one here means success.
         return e.empty();
     }},
    {"--list", nullptr, ProgramInfo::zine, For::any,
     "print the magazine's screens and articles, with the name each article is opened by, and exit",
     [](Parse& p, const Value&, std::string&) { return p.o.list = true; }},
    {"--article", "NAME", ProgramInfo::zine, For::any,
     "open the article NAME (see --list) through the magazine's own menus; Esc returns to its screen",
     [](Parse& p, const Value& v, std::string&) {
         p.o.article = v.text;
         return true;
     }},
    {"--fullscreen", nullptr, ProgramInfo::any, For::window,
     "window: start in full screen (Alt+Enter switches); remembered for the next run",
     [](Parse& p, const Value&, std::string&) {
         p.o.window.fullscreen = true;
         return p.o.window_asked = true;
     }},
    {"--scale", "N", ProgramInfo::any, For::window,
     "window: N times the picture's size (720x540 at 4:3, 720x400 with square pixels)",
     [](Parse& p, const Value& v, std::string&) {
         p.o.window_scale = int(v.number);
         return p.o.window_asked = true;
     },
     1, 8},
    {"--size", "WxH", ProgramInfo::any, For::window, "window: W by H pixels, the picture centred in it", window_size},
    {"--square-pixels", nullptr, ProgramInfo::any, For::window,
     "window: whole-number scaling with square pixels instead of 4:3",
     [](Parse& p, const Value&, std::string&) { return p.o.square_pixels = true; }},
    {"--volume", "N", ProgramInfo::zine, For::any,
     "the sound's volume on this computer in percent, remembered for the next run (the magazine's own "
     "volume menu is apart from it); turns off --mute",
     [](Parse& p, const Value& v, std::string&) {
         p.o.volume = int(v.number);
         // The later of --volume and --mute decides: --mute --volume 50 ends unmuted at 50, while
         // --volume 50 --mute ends muted with the 50 kept.
         p.o.mute = false;
         return true;
     },
     0, 100, "100"},
    {"--mute", nullptr, ProgramInfo::zine, For::any,
     "no sound on this computer, remembered for the next run until --volume",
     [](Parse& p, const Value&, std::string&) {
         p.o.mute = true;
         return true;
     }},
    {"--keys", "SCRIPT", ProgramInfo::any, For::headless,
     "headless: keys to type (Enter Esc Space Backspace Tab Up Down Left Right Home End PgUp PgDn Ins Del "
     "\"text\" char:N Ctrl-Break wait:N snap)",
     [](Parse& p, const Value& v, std::string&) { return add_script(p, v.text); }},
    {"--keys-file", "FILE", ProgramInfo::any, For::headless, "headless: read the key script from FILE",
     [](Parse& p, const Value& v, std::string& e) {
         std::ifstream in(v.text);
         if (!in) {
             e = "cannot read key script file " + v.text;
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
    {"--wav", "FILE", ProgramInfo::zine, For::headless,
     "headless: record the sound (music and speaker) on machine time", set_path<&PlatformOptions::wav_path>},
    {"--record", "FILE", ProgramInfo::any, For::headless, "headless: write every frame change as an animated GIF",
     set_path<&PlatformOptions::record_path>},
    {"--snap-every", "MS", ProgramInfo::any, For::headless,
     "headless: a snapshot every MS milliseconds of machine time, at the start of a frame (1: every frame)",
     [](Parse& p, const Value& v, std::string&) {
         p.o.snap_every_ms = int(v.number);
         return true;
     },
     1, 3600000},
    {"--realtime", nullptr, ProgramInfo::any, For::headless, "headless: use the real clock instead of virtual time",
     [](Parse& p, const Value&, std::string&) { return p.o.realtime = true; }},
    {"--export", "DIR", ProgramInfo::zine, For::any,
     "write every article and picture into DIR (PNG, ANSI, text, HTML, index.html) and exit; runs no menus, "
     "needs no display",
     set_path<&PlatformOptions::export_dir>},
    {"--font", "N", ProgramInfo::zine, For::any, "--export: the font of the pictures (6: the built-in one)",
     [](Parse& p, const Value& v, std::string&) {
         p.o.export_font = int(v.number);
         return true;
     },
     0, 6, "6"},
    {"--cpu", "N", ProgramInfo::zine, For::any, "emulate an N processor (8086 186 286 386 486 586; 386 by default)",
     [](Parse& p, const Value& v, std::string& e) {
         if (cpu_class_of(v.text, p.o.cpu_class)) return true;
         // The names are spelled out here and in the help text, apart from the table in
         // cpu_class_of; a new processor has to be added in all three.
         e = "option --cpu knows 8086, 8088, 186, 286, 386, 486 and 586, not '" + v.text + "'";
         return false;
     }},
    // Conventional memory holds at most 640 KiB.
    {"--heap-kb", "N", ProgramInfo::any, For::any, "the size of the DOS heap in KiB",
     [](Parse& p, const Value& v, std::string&) {
         // 448 becomes 458752 bytes. Without the option heap_bytes stays 0, the machine's default;
         // the usual value in this row is only text for the help.
         p.o.heap_bytes = std::size_t(v.number) * 1024;
         return true;
     },
     1, 640, "448"},
    // A DOS disk reports at most 2 GiB free.
    {"--disk-free", "N", ProgramInfo::any, For::any, "writes fail after N more bytes, as on a full disk",
     [](Parse& p, const Value& v, std::string&) {
         // 0 is a real limit here, no more bytes at all; no limit is the -1 the field starts with.
         p.o.disk_free = v.number;
         return true;
     },
     0, 2147483647},
    {"--version", nullptr, ProgramInfo::any, For::any, "print the version and the licence, and exit",
     [](Parse& p, const Value&, std::string&) { return p.o.version = true; }},
    {"-h, --help", nullptr, ProgramInfo::any, For::any, "print this help and exit",
     [](Parse& p, const Value&, std::string&) { return p.o.help = true; }},
};

// "-h, --help" gives "-h" and "--help": getline cuts at the comma and ws drops the blank after it.
// After the last name the stream is at its end, getline fails and the loop stops.
std::vector<std::string> spellings(const OptionSpec& s) {
    std::vector<std::string> out;
    std::stringstream names(s.name);
    for (std::string n; std::getline(names >> std::ws, n, ',');) out.push_back(n);
    return out;
}

const OptionSpec* find_option(const std::string& arg, const ProgramInfo& program) {
    for (const OptionSpec& s : option_table) {
        // An option of the other program is passed over, so the parser reports it as unknown.
        if (!(s.programs & program.kind)) continue;
        for (const std::string& n : spellings(s))
            if (arg == n) return &s;
    }
    return nullptr;
}

// What an option does, as --help, the manual pages and the README say it:
// its help and, for a number, the range and the usual value.
std::string help_text(const OptionSpec& s) {
    std::string text = s.help;
    if (s.numeric()) {
        // --heap-kb, for example, gets "; N from 1 to 640, 448 without the option".
        text += std::string("; ") + s.value + " from " + std::to_string(s.low) + " to " + std::to_string(s.high);
        if (s.usual) text += std::string(", ") + s.usual + " without the option";
    }
    return text;
}

// `text` in lines of at most `width` characters, broken at blanks.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::stringstream words(text);
    std::string line;
    for (std::string word; words >> word;) {
        // The 1 is the blank before the word. A word longer than the width is not split; it stands
        // alone on a line that is too long.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

const char* frontend_flag(For f) { return f == For::headless ? "--headless" : "--window"; }

// The checks that take the whole command line.
std::string whole_line_error(const Parse& p, const std::vector<const OptionSpec*>& given) {
    const PlatformOptions& o = p.o;
    // Works on the final mode, so --keys may stand before --headless. The first option in command
    // line order that fails gives the message.
    for (const OptionSpec* s : given) {
        const std::string name = s->name;
        if (name == "--font" && o.export_dir.empty()) return "option --font needs --export";
        if (name == "--article" && !o.export_dir.empty()) return "option --article does not go with --export";
        // A window option also passes with the automatic mode, where no frontend has been chosen
        // yet. --export has already set the mode to headless by now, so --keys goes with it and
        // --scale is refused.
        const bool refused = (s->frontend == For::headless && o.mode != Mode::headless) ||
                             (s->frontend == For::window && o.mode != Mode::window && o.mode != Mode::automatic);
        if (refused) return "option " + name + " needs " + frontend_flag(s->frontend);
    }
    // Both fields start at 0 and neither option accepts 0, so non-zero means given.
    if (o.window_scale && o.window.w) return "choose one of --scale and --size";
    return {};
}
}  // namespace

std::string platform_usage_line(const ProgramInfo& program) {
    return std::string("Usage: ") + program.name + " [options]";
}

std::string platform_version_text(const ProgramInfo& program) {
    std::string text = std::string(program.name) + " (" + program.magazine.title + ") " + MOONQUILL_VERSION + "\n";
    if (*MOONQUILL_COPYRIGHT) text += std::string(MOONQUILL_COPYRIGHT) + "\n";
    if (*MOONQUILL_LICENCE)
        text += std::string("Licence: ") + MOONQUILL_LICENCE +
                ". This is free software: you are free to change and share it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

std::string platform_options_help(const ProgramInfo& program) {
    constexpr std::size_t head_width = 22, line_width = 79;
    std::string out = platform_usage_line(program) + "\n" + program.description + "\n\nOptions:\n";
    for (const OptionSpec& s : option_table) {
        if (!(s.programs & program.kind)) continue;
        std::string head = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : "");
        // At least two blanks separate head and text. "  --volume N" has 12 characters and is
        // padded to 22, where the text starts; a head of more than 20 would pass 22 and gets a
        // line of its own.
        head.resize(std::max(head.size() + 2, head_width), ' ');
        const std::vector<std::string> lines = wrapped(help_text(s), line_width - head_width);
        if (head.size() > head_width) out += head + "\n";  // a long option: its text starts below it
        for (std::size_t i = 0; i < lines.size(); ++i)
            out += (i == 0 && head.size() <= head_width ? head : std::string(head_width, ' ')) + lines[i] + "\n";
    }
    out += "\nOptions that take a value also take it as --option=VALUE; -- ends the options.\n";
    return out;
}

std::vector<OptionDoc> platform_option_docs() {
    // Covers both programs; `programs` in each entry lets the caller tell them apart.
    std::vector<OptionDoc> docs;
    for (const OptionSpec& s : option_table)
        docs.push_back({spellings(s), s.value ? s.value : "", s.programs, help_text(s)});
    return docs;
}

// --help, --list and --version only set flags here and the parse goes on, so a bad argument after
// them still gives an error.
PlatformOptions parse_platform_options(const ProgramInfo& program, int argc, char** argv) {
    Parse p;
    p.program = &program;
    p.o.program = program.name;
    p.o.data_folder = program.magazine.folder;
    std::vector<const OptionSpec*> given;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--" && !options_ended) {
            options_ended = true;
            continue;
        }
        // --name=value, as getopt takes it.
        std::optional<std::string> attached;
        if (!options_ended && a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
            // Cut at the first =, so the value may hold more of them; a keeps the bare name for
            // the lookup and the messages.
            attached = a.substr(a.find('=') + 1);
            a = a.substr(0, a.find('='));
        }
        const OptionSpec* spec = options_ended ? nullptr : find_option(a, program);
        if (!spec) {
            p.o.error = !options_ended && a.rfind("-", 0) == 0 ? "unknown option " + a
                                                               : "unexpected argument '" + std::string(argv[i]) + "'";
            return p.o;
        }
        Value v;
        if (spec->value) {
            if (attached) {
                v.text = *attached;
            } else if (i + 1 < argc) {
                // The next argument is taken whatever it looks like: --dir --list means a folder
                // named --list. ++i keeps the loop from reading it again as an option.
                v.text = argv[++i];
            } else {
                p.o.error = "option " + a + " needs a value";
                return p.o;
            }
        } else if (attached) {
            p.o.error = "option " + a + " takes no value";
            return p.o;
        }
        // --volume=150 gives 150, above 100, and is refused; the empty value of --volume= already
        // fails in to_number. For a flag numeric() is false, so its empty text is not looked at.
        if (spec->numeric() && (!to_number(v.text, v.number) || v.number < spec->low || v.number > spec->high)) {
            p.o.error = "option " + a + " needs a number from " + std::to_string(spec->low) + " to " +
                        std::to_string(spec->high) + ", not '" + v.text + "'";
            return p.o;
        }
        if (!spec->apply(p, v, p.o.error)) return p.o;
        given.push_back(spec);
    }
    // An export runs headless whatever the rest says.
    if (!p.o.export_dir.empty()) p.o.mode = Mode::headless;
    // Options of one frontend make no sense with another.
    p.o.error = whole_line_error(p, given);
    if (!p.o.error.empty()) return p.o;
    if (p.have_script) {
        // Comes after the checks of the whole line, so an option for the wrong frontend is
        // reported before a wrong token.
        KeyScriptResult r = parse_key_script(p.script);
        if (!r.error.empty()) p.o.error = r.error;
        p.o.keys = std::move(r.items);
    }
    // The way to the article goes before a headless run's own keys.
    if (!p.o.article.empty() && !open_article_first(program, p.o.article, p.o.keys))
        p.o.error = "no article is called '" + p.o.article + "'; --list shows their names";
    return p.o;
}

// The name is looked up through the program's article_keys; a null pointer there, as in a program
// without articles, counts as not found. The route is parsed like a user's script and the earlier
// keys are appended to it, so they are typed after the article's own keys.
bool open_article_first(const ProgramInfo& program, const std::string& name, std::vector<ScriptItem>& keys) {
    const std::optional<std::string> route = program.article_keys ? program.article_keys(name) : std::nullopt;
    if (!route) return false;
    KeyScriptResult r = parse_key_script(*route);
    r.items.insert(r.items.end(), keys.begin(), keys.end());
    keys = std::move(r.items);
    return true;
}
