#pragma once
// Code page 437 as the screen pictures use it: every code has a glyph (the
// control codes show as ☺ ♥ ► and so on), and the picture sources spell the
// glyphs in UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The glyph of a code as a Unicode code point (code 0 has none and gives 0).
char32_t cp437_to_unicode(std::uint8_t code);

// The code whose glyph is this code point, if code page 437 has one.
std::optional<std::uint8_t> cp437_from_unicode(char32_t code_point);

struct Utf8Line {
    std::vector<char32_t> code_points;
    bool valid = true;
    std::size_t bad_offset = 0;  // byte offset of the first malformed sequence
};

Utf8Line decode_utf8(std::string_view text);
std::string encode_utf8(char32_t code_point);
