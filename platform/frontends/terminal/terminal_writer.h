#pragma once
// The adapter's text screen as a terminal shows it, and the escape sequences
// that bring a truecolor terminal from one such screen to the next, touching
// only the cells that changed. Every character goes out as the Unicode
// picture of its code page 437 code, so no byte of the text memory can ever
// act as a control code.
#include <array>
#include <cstdint>
#include <string>

class Machine;

struct TerminalCell {
    std::uint8_t code = ' ';
    bool blink = false;
    std::uint32_t fg = 0xAAAAAA, bg = 0;  // 0xRRGGBB from the DAC
    bool operator==(const TerminalCell&) const = default;
};

struct TerminalScreen {
    static constexpr int columns = 80, rows = 25;
    enum class Cursor { hidden, underline, block };

    std::array<TerminalCell, columns * rows> cells{};
    Cursor cursor = Cursor::hidden;
    int cursor_column = 0, cursor_row = 0;  // 0-based

    bool operator==(const TerminalScreen&) const = default;
};

// What the terminal shows of the machine: 25 whole rows from the display
// start (the fine part of a smooth scroll is left out), colours through the
// palette registers and the DAC, the cursor where it lies on the screen.
TerminalScreen terminal_screen(const Machine& m);

// Appends to `out` the sequences that turn `shown` into `next`; with no
// `shown` the whole screen is drawn. The screen sits at the terminal's top
// left corner.
void terminal_update(std::string& out, const TerminalScreen* shown, const TerminalScreen& next);

// The sequences that take over the terminal (alternate screen, no wrapping,
// hidden cursor) and give it back as it was.
extern const char terminal_enter_sequence[];
extern const char terminal_leave_sequence[];
