#pragma once
// The colour text memory at B800:0000, 32 KiB: character byte then attribute
// byte for each cell, 80 cells a row. 204 whole rows fit; the screen shows 25
// of them from the CRTC's start address.
#include <array>
#include <cstdint>

#include "pc/screen_geometry.h"

struct TextMemory {
    std::array<std::uint8_t, screen::text_memory_bytes> bytes{};

    void fill_blank(std::uint8_t attribute = 0x07);
    // The cell at 0-based column and row of the page: character, then attribute.
    std::uint8_t* cell(int column, int row) {
        return bytes.data() + std::size_t(row * screen::row_bytes + column * screen::cell_bytes);
    }
};
