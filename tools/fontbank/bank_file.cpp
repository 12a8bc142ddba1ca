/*
 * Lays the drawn glyphs over the built-in font to complete each font, then copies the finished
 * fonts into one bank.
 */
#include "tools/fontbank/bank_file.h"

#include <algorithm>

bool is_kept_from_builtin(int code) { return (code >= 0xB0 && code <= 0xDF) || code == 0xFE; }

FontGlyphs compose_font(const std::map<int, GlyphRows>& drawn, const std::uint8_t* builtin_8x16) {
    FontGlyphs font{};
    for (int code = 0; code < 256; ++code) {
        // Glyphs lie back to back: with 14 rows each, code 65 starts at byte 910.
        std::uint8_t* glyph = &font[code * kGlyphHeight];
        auto it = drawn.find(code);
        // A drawn glyph of another height is replaced too, since the copy must fill exactly one
        // slot.
        if (it != drawn.end() && !is_kept_from_builtin(code) && it->second.size() == kGlyphHeight)
            std::copy(it->second.begin(), it->second.end(), glyph);
        else
            std::copy(builtin_8x16 + code * 16, builtin_8x16 + code * 16 + kGlyphHeight, glyph);
    }
    return font;
}

std::vector<std::uint8_t> build_font_bank(const std::array<FontGlyphs, kFontCount>& fonts) {
    std::vector<std::uint8_t> bank(kFontBankSize, 0);
    for (int i = 0; i < kFontCount; ++i) std::copy(fonts[i].begin(), fonts[i].end(), bank.begin() + kFontOffsets[i]);
    return bank;
}
