/*
 * Converts between glyphs drawn as text and bytes per scan line, and from UTF-8 to code page 437.
 * The parser goes line by line and remembers the glyph being filled; a header closes the previous
 * glyph and opens the next, and the end of the text closes the last one. Errors carry the source
 * name and line number, so the person drawing the glyphs can find the spot.
 */
#include "tools/fontconv/glyph_text.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "video/cp437.h"

namespace {

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// Cannot be confused with a scan line, which holds only '#' and '.' and so never starts with '0'.
bool is_header(const std::string& line) {
    return line.size() >= 3 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X');
}

// Takes the hex digits after "0x" and requires a blank or the end of the line behind them: "0x41
// A" gives 65, while "0x4G" is rejected.
int parse_code(const std::string& line, const std::string& where) {
    std::size_t end = 2;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end == 2 || (end < line.size() && line[end] != ' ' && line[end] != '\t'))
        throw std::runtime_error(where + ": bad glyph header '" + line + "'");
    int code = std::stoi(line.substr(2, end - 2), nullptr, 16);
    if (code > 255) throw std::runtime_error(where + ": code above 0xFF");
    return code;
}

std::uint8_t parse_row(const std::string& line, const std::string& where) {
    if (line.size() != 8) throw std::runtime_error(where + ": a scan line must be 8 characters of '#' or '.'");
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
        char c = line[x];
        if (c != '#' && c != '.')
            throw std::runtime_error(where + ": unexpected character '" + std::string(1, c) + "'");
        // The leftmost character becomes bit 7, so "..####.." gives 0x20 + 0x10 + 0x08 + 0x04 =
        // 0x3C.
        if (c == '#') bits |= static_cast<std::uint8_t>(0x80 >> x);
    }
    return bits;
}

}  // namespace

std::map<int, GlyphRows> parse_glyph_text(const std::string& text, int rows_per_glyph, const std::string& source_name) {
    std::map<int, GlyphRows> glyphs;
    std::istringstream in(text);
    std::string line;
    int line_number = 0;
    int current = -1;
    int header_line = 0;
    // Only catches glyphs with too few lines, as surplus lines are refused when they arrive. It
    // reports the header's line, because the line being read by then belongs to something else.
    auto finish_glyph = [&] {
        if (current >= 0 && static_cast<int>(glyphs[current].size()) != rows_per_glyph)
            throw std::runtime_error(source_name + ":" + std::to_string(header_line) + ": glyph has " +
                                     std::to_string(glyphs[current].size()) + " scan lines, expected " +
                                     std::to_string(rows_per_glyph));
    };
    while (std::getline(in, line)) {
        ++line_number;
        line = trim_right(line);
        std::string where = source_name + ":" + std::to_string(line_number);
        if (line.empty() || line[0] == ';') continue;
        if (is_header(line)) {
            // Must run before current and header_line change, since it checks the glyph they still
            // describe.
            finish_glyph();
            current = parse_code(line, where);
            header_line = line_number;
            if (glyphs.count(current)) throw std::runtime_error(where + ": code " + line.substr(0, 4) + " drawn twice");
            glyphs[current] = {};
            continue;
        }
        if (current < 0) throw std::runtime_error(where + ": scan line before any glyph header");
        if (static_cast<int>(glyphs[current].size()) == rows_per_glyph)
            throw std::runtime_error(where + ": too many scan lines for this glyph");
        glyphs[current].push_back(parse_row(line, where));
    }
    finish_glyph();
    return glyphs;
}

std::map<int, GlyphRows> read_glyph_text_file(const std::string& path, int rows_per_glyph) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return parse_glyph_text(text.str(), rows_per_glyph, path);
}

std::string format_glyph_text(int code, const GlyphRows& rows) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "0x";
    out += hex[(code >> 4) & 15];
    out += hex[code & 15];
    std::string label = cp437_utf8(std::uint8_t(code));
    // Space, the control codes, 0x7F and 0xFF get no label; the parser ignores labels, so the
    // output reads back the same either way.
    if (code > 0x20 && code != 0x7F && code != 0xFF) out += " " + label;
    out += "\n";
    for (std::uint8_t bits : rows) {
        for (int x = 0; x < 8; ++x) out += (bits & (0x80 >> x)) ? '#' : '.';
        out += "\n";
    }
    return out;
}

std::string utf8_to_cp437(const std::string& text) {
    std::map<std::string, char> codes;
    // emplace keeps the first entry, so if two codes shared a character the lower one would win.
    // Code 0 is left out, so a zero byte in the text becomes '?'.
    for (int code = 1; code < 256; ++code) codes.emplace(cp437_utf8(std::uint8_t(code)), static_cast<char>(code));
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence, so an unknown character yields one '?'
        // rather than one per byte: 0xE2 consumes three bytes.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        auto it = codes.find(text.substr(i, length));
        out += it != codes.end() ? it->second : '?';
        i += length;
    }
    return out;
}
