#include "tools/fontconv/glyph_text.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

bool is_header(const std::string& line) {
    return line.size() >= 3 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X');
}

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
    std::string label = cp437_to_utf8(code);
    if (code > 0x20 && code != 0x7F && code != 0xFF) out += " " + label;
    out += "\n";
    for (std::uint8_t bits : rows) {
        for (int x = 0; x < 8; ++x) out += (bits & (0x80 >> x)) ? '#' : '.';
        out += "\n";
    }
    return out;
}

std::string cp437_to_utf8(int code) {
    // Unicode code points of code page 437 in its "graphics" reading: the
    // control codes 1-31 and 127 show as the symbols the adapter draws.
    static const char16_t table[256] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
        0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
        0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
        0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
        0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
        0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
        0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
        0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
        0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
        0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
        0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
        0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
        0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
        0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
        0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
        0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    char32_t cp = table[code & 0xFF];
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string utf8_to_cp437(const std::string& text) {
    std::map<std::string, char> codes;
    for (int code = 1; code < 256; ++code) codes.emplace(cp437_to_utf8(code), static_cast<char>(code));
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        auto it = codes.find(text.substr(i, length));
        out += it != codes.end() ? it->second : '?';
        i += length;
    }
    return out;
}
