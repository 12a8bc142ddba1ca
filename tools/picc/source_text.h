#pragma once
// The sources of pictures and articles spell code page 437 in UTF-8: every
// code has a glyph (the control codes show as ☺ ♥ ► and so on), taken from
// the one table in video/cp437.h; a few look-alikes that editors produce
// are read as the glyph they stand for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The code (1-255) whose glyph is this code point or a look-alike of it, if
// code page 437 has one.
std::optional<std::uint8_t> source_code_of(char32_t code_point);

struct Utf8Line {
    std::vector<char32_t> code_points;
    bool valid = true;
    std::size_t bad_offset = 0;  // byte offset of the first malformed sequence
};

// A source line's code points; a source with an ill-formed sequence is
// refused, naming the sequence's first byte (video/utf8.h says what is ill-formed).
Utf8Line decode_utf8(std::string_view text);
