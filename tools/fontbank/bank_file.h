#pragma once
// The magazine's font bank: six 8x14 fonts in one file, each 256 glyphs of 14
// scan lines (bit 7 leftmost), at fixed offsets the reader seeks to.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tools/fontconv/glyph_text.h"

constexpr int kFontCount = 6;
constexpr int kGlyphHeight = 14;
constexpr int kFontBytes = 256 * kGlyphHeight;  // 3584
// After font 0 the fonts are spaced 144 bytes apart; the gap is never loaded.
constexpr int kFontGap = 144;
constexpr std::array<int, kFontCount> kFontOffsets = {0, 3584, 7312, 11040, 14768, 18496};
constexpr int kFontBankSize = kFontOffsets[kFontCount - 1] + kFontBytes + kFontGap;  // 22224

using FontGlyphs = std::array<std::uint8_t, kFontBytes>;

// Box-drawing, block and shade characters (and the small square) always come
// from the built-in font, so menus and pictures keep joining up in every font.
bool is_kept_from_builtin(int code);

// A complete font from the glyphs drawn for it: every code that is not drawn,
// and every code kept from the built-in font, gets the built-in glyph's top
// 14 scan lines.
FontGlyphs compose_font(const std::map<int, GlyphRows>& drawn, const std::uint8_t* builtin_8x16);

// The bank file's bytes: the fonts at their offsets, zeros in the gaps.
std::vector<std::uint8_t> build_font_bank(const std::array<FontGlyphs, kFontCount>& fonts);
