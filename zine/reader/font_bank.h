#pragma once
// The font bank "mq-03.002": six 8x14 fonts of 256 glyphs, font 0 at offset
// 0, font 1 at 3584, and each later one 144 bytes after the end of the one
// before. Font 6 is the adapter's built-in font.
#include <cstdint>

constexpr const char* font_bank_file_name = "mq-03.002";
constexpr int builtin_font_number = 6;

// Offset of a font in the bank; numbers above 6 read from offset 0.
std::uint32_t font_offset(std::uint16_t font);
// Loads the current font (the magazine state's current_font) into the character generator (nothing for font 6).
void load_font();
// Makes a font current and shows it at once.
void select_font(std::uint16_t font);
