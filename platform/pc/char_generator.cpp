/*
 * Fills the glyph memory from packed fonts and hashes all of it, hidden lines included.
 */
#include "pc/char_generator.h"

#include "pc/builtin_font.h"

void CharGenerator::load(const std::uint8_t* glyphs, int height, int count, int first) {
    for (int i = 0; i < count; ++i) {
        int code = first + i;
        if (code < 0 || code > 255) continue;
        // Source glyphs lie `height` bytes apart, stored ones 32: with height 8, glyph 2 is read
        // from byte 16.
        for (int line = 0; line < height && line < glyph_bytes; ++line)
            block0[std::size_t(code * glyph_bytes + line)] = glyphs[i * height + line];
    }
}

void CharGenerator::load_builtin() {
    block0.fill(0);
    load(builtin_font_8x16, 16, 256, 0);
}

std::uint64_t CharGenerator::fnv1a() const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : block0) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}
