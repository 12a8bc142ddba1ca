#pragma once
// The magazine's font bank: six 8x14 fonts in one file, each 256 glyphs of 14
// scan lines (bit 7 leftmost), at fixed offsets the reader seeks to.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tools/fontconv/glyph_text.h"
#include "zine/reader/font_bank_layout.h"

constexpr int kFontCount = font_bank_layout::font_count;
constexpr int kGlyphHeight = font_bank_layout::glyph_height;
constexpr int kFontBytes = font_bank_layout::font_bytes;
inline constexpr const auto& kFontOffsets = font_bank_layout::offsets;
constexpr int kFontBankSize = int(font_bank_layout::bank_bytes);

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
