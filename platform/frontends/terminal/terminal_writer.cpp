/*
 * Turns the machine's text memory into a snapshot of coloured cells, and the difference between
 * two snapshots into escape sequences. terminal_screen resolves attributes to RGB, so later steps
 * need no palette from the machine; terminal_update sends changed cells through set_pen, which has
 * terminal_sgr_colour reduce the RGB to what the terminal can show. Output is only appended to a
 * string, so the caller must write it out and pass back the screen and view it last drew, or the
 * next difference is taken against the wrong picture.
 */
#include "frontends/terminal/terminal_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "video/cp437.h"
#include "video/scanout.h"

// Mouse reports (1000, in the SGR form 1006) bring the wheel in as keys.
const char terminal_enter_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1006h\x1b[0m\x1b[H\x1b[2J";
// Undoes the enter sequence in reverse, leaving the alternate screen last, and also resets the
// cursor shape that terminal_update sets.
const char terminal_leave_sequence[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

namespace {
// Cell numbers wrap at 16384. With two bytes a cell the highest index read is 32767, so the text
// memory must hold at least 32 KB.
constexpr std::uint32_t cell_mask = 0x3FFF;

void append_number(std::string& out, unsigned v) {
    char buf[12];
    int n = std::snprintf(buf, sizeof buf, "%u", v);
    out.append(buf, std::size_t(n));
}

int distance(std::uint32_t a, int r, int g, int b) {
    const int dr = int(a >> 16 & 0xFF) - r, dg = int(a >> 8 & 0xFF) - g, db = int(a & 0xFF) - b;
    return dr * dr + dg * dg + db * db;
}

// The xterm colour cube's levels, and the index of the level nearest `v`.
constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};
// A tie keeps the lower level: 115 is 20 away from both 95 and 135 and gives index 1, which is 95.
int nearest_level(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(cube_levels[i] - v) < std::abs(cube_levels[best] - v)) best = i;
    return best;
}

// Nearest of the 256: the cube's corner nearest on each axis, or the grey
// ramp (8, 18, ... 238), whichever lies closer.
int nearest_256(std::uint32_t rgb) {
    const int r = nearest_level(int(rgb >> 16 & 0xFF)), g = nearest_level(int(rgb >> 8 & 0xFF)),
              b = nearest_level(int(rgb & 0xFF));
    // For 0xAA5500 the nearest levels are 175, 95 and 0, indices 3, 1 and 0, so the colour is 16 +
    // 108 + 6 = 130.
    const int cube = 16 + 36 * r + 6 * g + b;
    const int mean = int((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3;
    // Adding 5 rounds to the nearest step; the clamp holds bright means to the last grey. 0xAAAAAA
    // has mean 170, so step 16, grey 168, which beats the cube's 175 and yields colour 248.
    const int step = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * step;
    return distance(rgb, grey, grey, grey) < distance(rgb, cube_levels[r], cube_levels[g], cube_levels[b]) ? 232 + step
                                                                                                           : cube;
}

// Nearest of the 16 the Linux console shows (the VGA's own text colours).
int nearest_16(std::uint32_t rgb) {
    static constexpr std::uint32_t vga[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                              0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                              0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (distance(rgb, int(vga[i] >> 16), int(vga[i] >> 8 & 0xFF), int(vga[i] & 0xFF)) <
            distance(rgb, int(vga[best] >> 16), int(vga[best] >> 8 & 0xFF), int(vga[best] & 0xFF)))
            best = i;
    return best;  // in ANSI order: red is 1, blue 4
}

// Takes row and column from 0, while the escape sequence counts from 1.
void move_to(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, unsigned(row + 1));
    out += ';';
    append_number(out, unsigned(column + 1));
    out += 'H';
}

// The colours and blink the terminal currently writes with.
struct Pen {
    bool known = false;
    std::uint32_t fg = 0, bg = 0;
    bool blink = false;
};

// Sends only the attributes that differ from the pen. The early return ensures at least one part
// follows, since an empty list would reset all attributes instead.
void set_pen(std::string& out, Pen& pen, const TerminalCell& c, TerminalColours colours) {
    if (pen.known && pen.fg == c.fg && pen.bg == c.bg && pen.blink == c.blink) return;
    out += "\x1b[";
    bool first = true;
    auto part = [&](const char* s) {
        if (!first) out += ';';
        out += s;
        first = false;
    };
    if (!pen.known || pen.fg != c.fg) part(terminal_sgr_colour(c.fg, false, colours).c_str());
    if (!pen.known || pen.bg != c.bg) part(terminal_sgr_colour(c.bg, true, colours).c_str());
    if (!pen.known || pen.blink != c.blink) part(c.blink ? "5" : "25");
    out += 'm';
    pen = {true, c.fg, c.bg, c.blink};
}
}  // namespace

TerminalScreen terminal_screen(const Machine& m) {
    TerminalScreen s;
    std::uint32_t colour[16];
    for (int i = 0; i < 16; ++i) colour[i] = adapter_colour(m, i);
    const bool blink = m.attributes.blink_enabled;
    // A row more than half scrolled out is the next one's place: so the
    // last row of a page stays in sight when the page bounces back a few
    // lines at its end.
    const int half_row = screen::scan_lines_per_row / 2;
    const std::uint32_t first_cell =
        (m.crtc.start_address() +
         std::uint32_t((m.crtc.preset_row_scan() + half_row) / screen::scan_lines_per_row) * TerminalScreen::columns) &
        cell_mask;
    s.top_cell = first_cell;
    const std::uint8_t* mem = m.text.bytes.data();
    for (std::size_t i = 0; i < s.cells.size(); ++i) {
        const std::uint32_t cell = (first_cell + std::uint32_t(i)) & cell_mask;
        const std::uint8_t attr = mem[cell * 2 + 1];
        TerminalCell& c = s.cells[i];
        c.code = mem[cell * 2];
        c.fg = colour[attr & 0x0F];
        // With blinking enabled, bit 7 is the blink flag and leaves eight backgrounds; otherwise
        // it selects among sixteen. Attribute 0x9F is background 1 blinking, or background 9
        // steady.
        c.bg = colour[blink ? (attr >> 4) & 7 : attr >> 4];
        c.blink = blink && (attr & 0x80);
    }
    const int start = m.crtc.cursor_start(), end = std::min(m.crtc.cursor_end(), 15);
    // The masked difference handles a page that wraps round the end of memory: first cell 0x3FFE
    // and cursor at 1 give offset 3. A cursor before the page becomes a large offset and fails the
    // size test below.
    const std::uint32_t offset = (std::uint32_t(m.crtc.cursor_location()) - first_cell) & cell_mask;
    if (!m.crtc.cursor_hidden() && start <= end && offset < s.cells.size()) {
        s.cursor = end - start + 1 >= 8 ? TerminalScreen::Cursor::block : TerminalScreen::Cursor::underline;
        s.cursor_column = int(offset % TerminalScreen::columns);
        s.cursor_row = int(offset / TerminalScreen::columns);
    }
    return s;
}

TerminalColours terminal_colours_from(const char* term, const char* colorterm) {
    const std::string t = term ? term : "", ct = colorterm ? colorterm : "";
    // Tested before COLORTERM, so the console gets 16 colours whatever that variable says.
    if (t == "linux") return TerminalColours::palette16;
    if (ct == "truecolor" || ct == "24bit") return TerminalColours::truecolor;
    return TerminalColours::palette256;
}

std::string terminal_sgr_colour(std::uint32_t rgb, bool background, TerminalColours colours) {
    std::string out;
    switch (colours) {
        case TerminalColours::truecolor:
            out = background ? "48;2;" : "38;2;";
            append_number(out, rgb >> 16 & 0xFF);
            out += ';';
            append_number(out, rgb >> 8 & 0xFF);
            out += ';';
            append_number(out, rgb & 0xFF);
            break;
        case TerminalColours::palette256:
            out = background ? "48;5;" : "38;5;";
            append_number(out, unsigned(nearest_256(rgb)));
            break;
        case TerminalColours::palette16: {
            const int i = nearest_16(rgb);
            // Colours 0 to 7 map to 30 to 37 and 8 to 15 to 90 to 97, with 10 more for a
            // background: 12 gives 94, or 104.
            append_number(out, unsigned((i < 8 ? 30 : 90 - 8) + i + (background ? 10 : 0)));
            break;
        }
    }
    return out;
}

// The first rule that applies wins: scroll direction, unchanged screen, cursor on an edge row,
// then which edge row has more letters and digits. The result is 0 or 1, or `first` kept when
// nothing decides.
int terminal_view_first(const TerminalScreen& next, const TerminalScreen* shown, int first) {
    constexpr int last = TerminalScreen::rows - 1;
    if (shown && next.top_cell != shown->top_cell) return next.top_cell > shown->top_cell ? 1 : 0;  // scrolled
    if (shown && next == *shown) return first;
    if (next.cursor != TerminalScreen::Cursor::hidden && (next.cursor_row == 0 || next.cursor_row == last))
        return next.cursor_row == 0 ? 0 : 1;
    auto letters = [&](int row) {
        int n = 0;
        for (int column = 0; column < TerminalScreen::columns; ++column) {
            const std::uint8_t code = next.cells[std::size_t(row * TerminalScreen::columns + column)].code;
            n += (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
        }
        return n;
    };
    const int top = letters(0), bottom = letters(last);
    return top == bottom ? first : bottom > top ? 1 : 0;
}

void terminal_update(std::string& out, const TerminalScreen* shown, const TerminalScreen& next, TerminalColours colours,
                     TerminalView shown_view, TerminalView next_view) {
    if (shown && *shown == next && shown_view == next_view) return;
    if (shown && shown_view.rows != next_view.rows) shown = nullptr;  // the terminal was resized: all anew
    out += "\x1b[?25l";  // no cursor flickering across the screen while cells are written
    if (!shown) out += "\x1b[0m\x1b[H\x1b[2J";
    // Starts unknown, so the first cell written sets both colours and the blink; this matches the
    // reset that ends each update.
    Pen pen;
    int row_at = -1, column_at = -1;  // where the terminal's cursor is, when known
    for (int row = 0; row < next_view.rows; ++row) {
        for (int column = 0; column < TerminalScreen::columns; ++column) {
            const TerminalCell& c = next.cells[std::size_t((next_view.first + row) * TerminalScreen::columns + column)];
            // Each screen is read through its own view, so the comparison is by place on the
            // terminal. When the view moves from 0 to 1, terminal row 0 compares old row 0 with
            // new row 1.
            if (shown && shown->cells[std::size_t((shown_view.first + row) * TerminalScreen::columns + column)] == c)
                continue;
            // Neighbouring changed cells need just one move, as writing a character advances the
            // cursor.
            if (row != row_at || column != column_at) move_to(out, row, column);
            set_pen(out, pen, c, colours);
            out += cp437_utf8(c.code);
            row_at = row;
            // Without autowrap the last column leaves the cursor where it was.
            column_at = column + 1 < TerminalScreen::columns ? column + 1 : -1;
        }
    }
    out += "\x1b[0m";
    // A cursor on the row outside the view stays hidden, as it was switched off above.
    const int cursor_row = next.cursor_row - next_view.first;
    if (next.cursor != TerminalScreen::Cursor::hidden && cursor_row >= 0 && cursor_row < next_view.rows) {
        move_to(out, cursor_row, next.cursor_column);
        out += next.cursor == TerminalScreen::Cursor::block ? "\x1b[1 q" : "\x1b[3 q";
        out += "\x1b[?25h";
    }
}
