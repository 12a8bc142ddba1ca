#pragma once
// The colour text memory at B800:0000, 32 KiB: character byte then attribute
// byte for each cell, 80 cells a row. 204 whole rows fit; the screen shows 25
// of them from the CRTC's start address.
#include <array>
#include <cstdint>

constexpr int text_columns = 80;
constexpr int text_page_rows = 204;
constexpr std::size_t text_memory_bytes = 32768;

struct TextMemory {
    std::array<std::uint8_t, text_memory_bytes> bytes{};

    void fill_blank(std::uint8_t attribute = 0x07);
};
