#pragma once
// What a touch or a screen reader needs to know about the screen, read from
// the screen itself as a person would read it: the menu box (a framed column
// of entries, one of them in a colour of its own: the bar), and the input
// field the cursor stands in (a run of cells in a colour with a background
// of its own). Both programs draw their menus this way, so the page can move
// the bar to a tapped entry with the keys a reader would press, and lay a
// text field over the line being edited. Plain code: tests run it natively.
#include <cstdint>

struct ScreenCell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 0x07;
};

// 0-based columns and rows of the 80x25 screen.
struct MenuReading {
    bool found = false;
    int first_row = 0, rows = 0;  // the entries
    int left = 0, right = 0;      // their columns, inclusive
    int highlighted = 0;          // the row of the bar
    bool operator==(const MenuReading&) const = default;
};

struct FieldReading {
    bool found = false;
    int row = 0;
    int first = 0, length = 0;  // its cells
    int caret = 0;              // the cursor's column (first + length when it stands after a full field)
    bool operator==(const FieldReading&) const = default;
};

struct ScreenReading {
    MenuReading menu;
    FieldReading field;
    bool operator==(const ScreenReading&) const = default;
};

// `cells`: 80 x 25, row by row; the cursor's place (whether shown or not:
// an editor may keep it hidden).
ScreenReading read_screen(const ScreenCell* cells, int cursor_column, int cursor_row);
