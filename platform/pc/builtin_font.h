#pragma once
#include <cstdint>
// The adapter's built-in 8x16 character set: 256 glyphs of 16 scan lines, bit 7 leftmost.
extern const std::uint8_t builtin_font_8x16[256 * 16];
