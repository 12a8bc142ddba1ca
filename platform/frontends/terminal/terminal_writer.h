#pragma once
// The adapter's text screen as a terminal shows it, and the escape sequences
// that bring a truecolor terminal from one such screen to the next, touching
// only the cells that changed. Every character goes out as the Unicode
// picture of its code page 437 code, so no byte of the text memory can ever
// act as a control code.
#include <array>
#include <cstdint>
#include <string>

#include "pc/screen_geometry.h"

class Machine;

struct TerminalCell {
    std::uint8_t code = ' ';
    bool blink = false;
    std::uint32_t fg = 0xAAAAAA, bg = 0;  // 0xRRGGBB from the DAC
    bool operator==(const TerminalCell&) const = default;
};

struct TerminalScreen {
    static constexpr int columns = screen::columns, rows = screen::rows;
    enum class Cursor { hidden, underline, block };

    std::array<TerminalCell, columns * rows> cells{};
    Cursor cursor = Cursor::hidden;
    int cursor_column = 0, cursor_row = 0;  // 0-based
    std::uint32_t top_cell = 0;             // the text memory's cell at the top left corner

    bool operator==(const TerminalScreen&) const = default;
};

// What the terminal shows of the machine: 25 whole rows from the display
// start (a smooth scroll's fine part rounded to the nearer row), colours
// through the palette registers and the DAC, the cursor where it lies on
// the screen.
TerminalScreen terminal_screen(const Machine& m);

// Which of the screen's rows the terminal shows: all 25, or 24 of them in
// a terminal of 24 rows (the usual size of a terminal and of ssh).
struct TerminalView {
    int first = 0;  // the screen's row at the terminal's top, 0 or 1
    int rows = TerminalScreen::rows;
    bool operator==(const TerminalView&) const = default;
};

// The first row a 24-row view shows of `next`, when `shown` (none at
// first) was drawn from row `first`. The view follows the row that
// matters: the newest row while a page scrolls (the bottom one going down,
// the top one going up), the row the cursor stands on, else the one of row
// 1 and row 25 with more letters and digits; where they have as many, or
// nothing changed, it stays.
int terminal_view_first(const TerminalScreen& next, const TerminalScreen* shown, int first);

// How many colours the terminal shows: 24-bit, the xterm 256 (the 6x6x6
// cube and the grey ramp), or the 16 of the Linux console.
enum class TerminalColours { truecolor, palette256, palette16 };
// What the environment says: COLORTERM=truecolor or 24bit for 24-bit, the
// Linux console (TERM=linux) for 16, else 256.
TerminalColours terminal_colours_from(const char* term, const char* colorterm);
// The SGR parameters ("38;2;R;G;B", "38;5;N", "91") of colour 0xRRGGBB as
// foreground (or background) in the given colours, nearest where it must.
std::string terminal_sgr_colour(std::uint32_t rgb, bool background, TerminalColours colours);

// Appends to `out` the sequences that turn the terminal from `shown` as seen
// through `shown_view` into `next` seen through `next_view`; with no `shown`
// the whole view is drawn. The view sits at the terminal's top left corner.
void terminal_update(std::string& out, const TerminalScreen* shown, const TerminalScreen& next,
                     TerminalColours colours = TerminalColours::truecolor, TerminalView shown_view = {},
                     TerminalView next_view = {});

// The sequences that take over the terminal (alternate screen, no wrapping,
// hidden cursor) and give it back as it was.
extern const char terminal_enter_sequence[];
extern const char terminal_leave_sequence[];
