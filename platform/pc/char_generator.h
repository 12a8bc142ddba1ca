#pragma once
// Character generator block 0 (plane 2): 256 glyphs of 32 bytes, of which
// the 16 scan lines of mode 3 are shown. Loading a font of fewer lines
// leaves the lower lines of each glyph as they were.
#include <array>
#include <cstdint>

struct CharGenerator {
    static constexpr int glyph_bytes = 32;
    std::array<std::uint8_t, 256 * glyph_bytes> block0{};

    void load(const std::uint8_t* glyphs, int height, int count, int first);
    void load_builtin();
    std::uint64_t fnv1a() const;
};
