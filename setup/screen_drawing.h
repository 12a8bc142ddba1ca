#pragma once
// Drawing straight into the colour text screen for the setup program.
// Positions here count from 0 (columns 0-79, rows 0-24); rectangles name
// their first and last column and row, both included.
#include <array>
#include <cstdint>

#include "console/console.h"

// Top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
using FrameSet = std::array<std::uint8_t, 6>;
constexpr FrameSet single_frame = {218, 191, 192, 217, 196, 179};
constexpr FrameSet double_frame = {201, 187, 200, 188, 205, 186};

namespace setup_colour {
constexpr std::uint8_t pattern = 0x07;    // light grey on black
constexpr std::uint8_t title_box = 0x4F;  // white on red
constexpr std::uint8_t box = 0x1F;        // white on blue: lists and the bottom line
constexpr std::uint8_t highlight = 0x71;  // blue on light grey
}  // namespace setup_colour

void fill_rect(Console& con, int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attribute);
// A box with its inside blanked, all in one attribute.
void draw_frame(Console& con, int x1, int y1, int x2, int y2, const FrameSet& frame, std::uint8_t attribute);
// The characters of a zero-terminated text from (x, y) rightwards.
void write_at(Console& con, int x, int y, const char* text, std::uint8_t attribute);

// The fixed screen behind the lists: shaded pattern, title box, bottom line.
void draw_setup_screen(Console& con);

extern const char* const setup_credit_line;
