// Writes the options part of the manual pages and of the README from the
// option table the programs parse their command line with, so --help, the
// manual pages and the README say the same.
//
//   option_pages man TEMPLATE OUT VERSION   the page with its "@OPTIONS
//                                   zine@" or "@OPTIONS setup@" line
//                                   replaced, and @VERSION@
//   option_pages readme README      rewrites the table between the README's
//                                   option markers
//   option_pages check-readme README   fails when that table is not the one
//                                   the option table makes
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frontends/options.h"

namespace {
const char readme_begin[] = "<!-- options: made from platform/frontends/options.cpp by option_pages -->";
const char readme_end[] = "<!-- end of options -->";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// Text for roff: a backslash as \e, the minus of an option as \-, and a
// line that would start with a control character kept as text.
std::string roff(const std::string& text) {
    std::string out;
    bool word_start = true, in_option = false;
    for (char c : text) {
        if (word_start) in_option = c == '-';
        word_start = c == ' ' || c == '(';
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && in_option)
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string man_options(unsigned program) {
    std::string out;
    for (const OptionDoc& d : platform_option_docs()) {
        if (!(d.programs & program)) continue;
        out += ".TP\n";
        for (std::size_t i = 0; i < d.names.size(); ++i)
            out += (i ? ", " : "") + std::string("\\fB") + roff(d.names[i]) + "\\fR";
        if (!d.value.empty()) out += " \\fI" + d.value + "\\fR";
        out += "\n" + roff(d.help) + "\n";
    }
    return out;
}

std::string readme_table() {
    std::string out = std::string(readme_begin) + "\n\n| option | programs | what it does |\n|---|---|---|\n";
    for (const OptionDoc& d : platform_option_docs()) {
        std::string names;
        for (const std::string& n : d.names)
            names += (names.empty() ? "" : ", ") + std::string("`") + n + (d.value.empty() ? "" : " " + d.value) + "`";
        const char* programs = d.programs == ProgramInfo::any    ? "both"
                               : d.programs == ProgramInfo::zine ? "zine"
                                                                 : "setup";
        std::string help = d.help;
        for (std::size_t p = 0; (p = help.find('|', p)) != std::string::npos; p += 2) help.replace(p, 1, "\\|");
        out += "| " + names + " | " + programs + " | " + help + " |\n";
    }
    return out + "\n" + readme_end;
}

// The README with its options table made anew; empty when the markers are missing.
std::string readme_with_table(const std::string& readme) {
    const std::size_t begin = readme.find(readme_begin), end = readme.find(readme_end);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    return readme.substr(0, begin) + readme_table() + readme.substr(end + std::string(readme_end).size());
}
}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "man" && argc == 5) {
        std::istringstream lines(read_file(argv[2]));
        std::string page;
        for (std::string line; std::getline(lines, line);) {
            if (line == "@OPTIONS zine@")
                page += man_options(ProgramInfo::zine);
            else if (line == "@OPTIONS setup@")
                page += man_options(ProgramInfo::setup);
            else
                page += line + "\n";
        }
        for (std::size_t p = 0; (p = page.find("@VERSION@", p)) != std::string::npos;) page.replace(p, 9, argv[4]);
        return write_file(argv[3], page) ? 0 : 1;
    }
    if ((mode == "readme" || mode == "check-readme") && argc == 3) {
        const std::string readme = read_file(argv[2]);
        const std::string made = readme_with_table(readme);
        if (made.empty()) {
            std::cerr << argv[2] << ": the option table's markers are missing\n";
            return 1;
        }
        if (mode == "readme") return write_file(argv[2], made) ? 0 : 1;
        if (made == readme) return 0;
        std::cerr << argv[2] << ": the options table is not the option table's; run 'option_pages readme " << argv[2]
                  << "' (make readme-options)\n";
        return 1;
    }
    std::cerr << "usage: option_pages man TEMPLATE OUT VERSION | readme README | check-readme README\n";
    return 64;
}
