/*
 * Draws rectangles, frames and text by writing character and attribute bytes into the text
 * screen's memory. Every shape goes through one cell writer, which does no clipping, so callers
 * must pass positions that lie on the screen.
 */
#include "setup/screen_drawing.h"

#include "console/console.h"

namespace {
constexpr int columns = 80;

void put(Console& con, int x, int y, std::uint8_t ch, std::uint8_t attribute) {
    // A cell takes two bytes in rows of 80 cells: x = 27, y = 1 lies at byte (80 + 27) * 2 = 214.
    std::uint8_t* cell = text_screen(con) + (y * columns + x) * 2;
    cell[0] = ch;
    cell[1] = attribute;
}
}  // namespace

const char* const setup_credit_line = "Sound setup (c) 1997 Tinfoil/Moonquill";

void fill_rect(Console& con, int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attribute) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) put(con, x, y, ch, attribute);
}

void draw_frame(Console& con, int x1, int y1, int x2, int y2, const FrameSet& frame, std::uint8_t attribute) {
    int inner_width = x2 - x1 - 1, inner_height = y2 - y1 - 1;
    // A frame needs two distinct columns and two distinct rows; a smaller one draws nothing. With
    // exactly two, the inside is empty and only the border appears.
    if (inner_width < 0 || inner_height < 0) return;
    auto edge_row = [&](int y, std::uint8_t left, std::uint8_t fill, std::uint8_t right) {
        put(con, x1, y, left, attribute);
        for (int x = x1 + 1; x < x2; ++x) put(con, x, y, fill, attribute);
        put(con, x2, y, right, attribute);
    };
    edge_row(y1, frame[0], frame[4], frame[1]);
    for (int y = y1 + 1; y < y2; ++y) edge_row(y, frame[5], ' ', frame[5]);
    edge_row(y2, frame[2], frame[4], frame[3]);
}

void write_at(Console& con, int x, int y, const char* text, std::uint8_t attribute) {
    for (const char* p = text; *p; ++p, ++x) put(con, x, y, std::uint8_t(*p), attribute);
}

void draw_setup_screen(Console& con) {
    fill_rect(con, 0, 0, 79, 24, 178, setup_colour::pattern);
    draw_frame(con, 0, 0, 79, 2, double_frame, setup_colour::title_box);
    fill_rect(con, 0, 24, 79, 24, ' ', setup_colour::box);
    write_at(con, 27, 1, "Moonquill #3 Sound Setup", setup_colour::title_box);
    // The 38 characters fill columns 21 to 58, leaving 21 free on either side.
    write_at(con, 21, 24, setup_credit_line, setup_colour::box);
}
