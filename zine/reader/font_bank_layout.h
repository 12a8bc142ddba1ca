#pragma once
// The layout of the font bank "mq-03.002", which the reader loads fonts from
// and the font bank builder writes: six fonts of 256 glyphs, 14 scan lines
// each (one byte a line, bit 7 leftmost). Font 0 starts at 0 and font 1
// right after it; from font 1 on each font is followed by 144 bytes that are
// never loaded.
#include <array>
#include <cstdint>

namespace font_bank_layout {
constexpr int font_count = 6;
constexpr int glyph_count = 256;
constexpr int glyph_height = 14;
constexpr int font_bytes = glyph_count * glyph_height;
constexpr int gap_bytes = 144;

constexpr std::uint32_t offset_of(int font) {
    return font == 0 ? 0 : std::uint32_t(font_bytes + (font - 1) * (font_bytes + gap_bytes));
}
constexpr std::array<std::uint32_t, font_count> offsets = {offset_of(0), offset_of(1), offset_of(2),
                                                           offset_of(3), offset_of(4), offset_of(5)};
constexpr std::uint32_t bank_bytes = offsets[font_count - 1] + font_bytes + gap_bytes;

static_assert(font_bytes == 3584);
static_assert(offsets == std::array<std::uint32_t, font_count>{0, 3584, 7312, 11040, 14768, 18496});
static_assert(bank_bytes == 22224);
}  // namespace font_bank_layout
