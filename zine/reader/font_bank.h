#pragma once
// The font bank "mq-03.002" (layout in font_bank_layout.h) and font
// switching. Font 6 is the adapter's built-in font.
#include <cstdint>

#include "console/console.h"
#include "zine/reader/reader_state.h"

constexpr const char* font_bank_file_name = "mq-03.002";
constexpr int builtin_font_number = 6;

// Offset of a font in the bank; numbers above 6 read from offset 0.
std::uint32_t font_offset(std::uint16_t font);
// Loads the reader's current font into the character generator (nothing for font 6).
void load_font(Console& con, const ReaderState& reader);
// Makes a font current and shows it at once.
void select_font(Console& con, ReaderState& reader, std::uint16_t font);
