// fontbank: builds the magazine's font bank from the six fonts drawn as text,
// and draws fonts into a PNG to check them by eye.
//
//   fontbank build <out-bank> <font0.txt> ... <font5.txt>
//   fontbank preview <out.png> [--text sample.txt] <font.txt | builtin> ...
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/builtin_font.h"
#include "tools/fontbank/bank_file.h"
#include "tools/fontbank/preview.h"
#include "tools/fontconv/glyph_text.h"

namespace {

// Written as UTF-8 and converted by read_sample. The box rows belong together in this order, so
// that the preview shows whether line characters join from row to row.
const char* const kDefaultSample[] = {
    "The quick brown fox jumps over the lazy dog.  0123456789  MoonQuill issue #3",
    "SPHINX OF BLACK QUARTZ, JUDGE MY VOW!  (moon.quill@example.org) [#moonquill]",
    "Ça été très joli: Müller, Ångström, niño, Señor, ¿qué? ¡Sí! £5 ¥9 ƒ ª º ½ ¢",
    "\"Hey\", said Grey Owl; 'k-rad' = 100% <g> {x|y} a+b*c/d^e~f `g' _h_ $7 & 2-1",
    "╔══════════════╗ ┌──────┬─────┐ ░░▒▒▓▓██ ▄▄▀▀▌▐ ■ ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    "║ Reredivo BBS ║ │ Font │ 555 │ Selenite, Tinfoil & Crater Kid greet Haltmoor",
    "╚══════════════╝ └──────┴─────┘ Ostervanne, Tamblin, Marrow, Vexlight, Grey Owl",
};

// An empty path means that no --text was given and selects the default sample.
std::vector<std::string> read_sample(const std::string& path) {
    std::vector<std::string> lines;
    if (path.empty()) {
        for (const char* line : kDefaultSample) lines.push_back(utf8_to_cp437(line));
        return lines;
    }
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::string line;
    while (std::getline(file, line)) lines.push_back(utf8_to_cp437(line));
    return lines;
}

// Both cases go through compose_font, so a source that draws only a few letters still yields a
// complete font. The word "builtin" passes no drawn glyphs at all.
FontGlyphs load_font_source(const std::string& path) {
    if (path == "builtin") return compose_font({}, builtin_font_8x16);
    return compose_font(read_glyph_text_file(path, kGlyphHeight), builtin_font_8x16);
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors that the destructor would swallow; a file that could not be
    // opened fails this test as well.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// Returns 2, so that a wrong command line can be told from a failed run, which returns 1.
int usage() {
    std::cerr << "usage: fontbank build <out-bank> <font0.txt> ... <font5.txt>\n"
                 "       fontbank preview <out.png> [--text sample.txt] <font.txt | builtin> ...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The command, the output and six fonts make exactly eight arguments. Their order decides
        // which slot of the bank each font takes.
        if (args.size() == 2 + kFontCount && args[0] == "build") {
            std::array<FontGlyphs, kFontCount> fonts;
            // All fonts are loaded before the output is opened, so an error in a source leaves an
            // existing bank untouched.
            for (int i = 0; i < kFontCount; ++i) fonts[i] = load_font_source(args[2 + i]);
            write_file(args[1], build_font_bank(fonts));
        } else if (args.size() >= 3 && args[0] == "preview") {
            std::size_t next = 2;
            std::string sample_path;
            // Five arguments are the least that leave a font after the command, the output, --text
            // and its file.
            if (args[next] == "--text" && args.size() >= 5) {
                sample_path = args[next + 1];
                next += 2;
            }
            std::vector<FontGlyphs> fonts;
            // The preview takes any number of fonts, in the order given.
            for (; next < args.size(); ++next) fonts.push_back(load_font_source(args[next]));
            write_preview_png(args[1], fonts, builtin_font_8x16, read_sample(sample_path));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "fontbank: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
