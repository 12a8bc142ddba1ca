/*
 * Turns a byte stream into character and attribute cells through a three-state parser. ansi_write
 * feeds ansi_write_char, which draws a byte, collects digits and semicolons, or hands a final byte
 * to run_sequence; that reads the collected text and returns the parser to normal. The state
 * persists between calls, so a sequence may be split across writes. ansi_init must come before any
 * drawing, because both pointers start null.
 */
#include "zine/reader/ansi_renderer.h"

#include <algorithm>

namespace {

constexpr std::uint8_t esc = 27;
constexpr std::uint8_t background_bits = 0x70;
constexpr std::size_t max_parameters = 255;
constexpr int screen_rows = screen::rows;

// ANSI numbers colours red-green-blue, the adapter blue-green-red.
constexpr std::uint8_t adapter_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The only place the renderer writes text memory: cells off the page are dropped.
void put_cell(const AnsiRenderer& a, int column, int row, std::uint8_t ch, std::uint8_t attribute) {
    if (column < 1 || column > ansi_page_columns || row < 1 || row > ansi_page_rows) return;
    // Two bytes a cell, character first: row 2, column 3 lies at (80 + 2) * 2 = 164.
    std::uint8_t* cell = a.text_memory + ((row - 1) * ansi_page_columns + (column - 1)) * 2;
    cell[0] = ch;
    cell[1] = attribute;
}

std::uint8_t attribute(const AnsiRenderer& a) { return text_attribute(*a.console); }

// Masks out bits 4-6 only, so foreground, brightness and blink survive: 0x9F becomes 0x8F.
void clear_background(AnsiRenderer& a) {
    set_text_attribute(*a.console, std::uint8_t(attribute(a) & ~background_bits));
}

// Bytes of the normal state other than ESC and tab.
void draw_byte(AnsiRenderer& a, std::uint8_t b) {
    switch (b) {
        case 7:
            speaker_tone(*a.console, 2000);
            delay_ms(*a.console, 75);
            speaker_off(*a.console);
            break;
        case 8:
            // Backspace erases the cell it moves to, wrapping from column 1 to the end of the row
            // above; at the top left it does nothing.
            if (a.column > 1) {
                --a.column;
                put_cell(a, a.column, a.row, ' ', attribute(a));
            } else if (a.row > 1) {
                a.column = ansi_page_columns;
                --a.row;
                put_cell(a, a.column, a.row, ' ', attribute(a));
            }
            break;
        case 10:
            clear_background(a);
            ++a.row;
            break;
        case 11:
            a.column = 1;
            a.row = 1;
            break;
        case 12:
            // Form feed homes the cursor and drops the background colour, but clears no cell.
            clear_background(a);
            a.column = 1;
            a.row = 1;
            break;
        case 13:
            clear_background(a);
            a.column = 1;
            break;
        default:
            put_cell(a, a.column, a.row, b, attribute(a));
            // Filling column 80 moves to the next row at once, so a line end straight after it
            // leaves a blank row.
            if (++a.column == ansi_page_columns + 1) {
                a.column = 1;
                ++a.row;
            }
            break;
    }
    // Takes the cursor's row after the byte, so a line feed or a wrap counts the new row before
    // anything is drawn there.
    if (a.row > a.highest_row) a.highest_row = a.row;
}

// A count for the cursor moves: 0 means 1.
int move_count(std::string_view& rest) {
    std::uint32_t n = next_parameter(rest);
    return n == 0 ? 1 : int(n);
}

void select_graphic_rendition(const AnsiRenderer& a) {
    std::string_view rest = a.parameters;
    std::uint8_t changed = attribute(a);
    // No parameters count as a single 0. Several build on each other: "1;33" turns 0x07 into 0x0F,
    // then 0x0E.
    if (rest.empty()) changed = sgr_attribute(changed, 0);
    while (!rest.empty()) changed = sgr_attribute(changed, next_parameter(rest));
    set_text_attribute(*a.console, changed);
}

// Moves are worked out in int, so no parameter or sum can wrap round; the
// clamps are those of the sequences themselves.
void run_sequence(AnsiRenderer& a, std::uint8_t b) {
    std::string_view rest = a.parameters;
    switch (b) {
        case 'A':
            a.row = std::uint16_t(std::max(1, int(a.row) - move_count(rest)));
            break;
        case 'B':
            // The limit is the last row of the screen, not of the page, so from further down the
            // page this moves the cursor up.
            a.row = std::uint16_t(std::min(screen_rows, int(a.row) + move_count(rest)));
            break;
        case 'C':
            a.column = std::uint16_t(std::min(ansi_page_columns, int(a.column) + move_count(rest)));
            break;
        case 'D':
            a.column = std::uint16_t(std::max(1, int(a.column) - move_count(rest)));
            break;
        case 'H':
        case 'f': {
            // Row comes before column. Missing fields read as 0 and are raised to 1, so ESC[H
            // means the top left.
            std::uint32_t row = next_parameter(rest), column = next_parameter(rest);
            a.row = std::uint16_t(std::clamp<std::uint32_t>(row, 1, screen_rows));
            a.column = std::uint16_t(std::clamp<std::uint32_t>(column, 1, ansi_page_columns));
            break;
        }
        case 'J':
            // The parameter is ignored: each J clears and homes, while highest_row keeps its
            // value.
            clear_screen(*a.console);
            a.column = 1;
            a.row = 1;
            break;
        case 'K':
            for (int c = a.column; c <= ansi_page_columns; ++c) put_cell(a, c, a.row, ' ', attribute(a));
            break;
        case 'm':
            select_graphic_rendition(a);
            break;
        case 's':
            a.saved_column = std::uint8_t(a.column);
            a.saved_row = std::uint8_t(a.row);
            break;
        case 'u':
            // Without an earlier save this is column 0, row 0, off the page, where put_cell drops
            // what is drawn.
            ansi_move_to(a, a.saved_column, a.saved_row);
            break;
        default:
            break;
    }
    // Unknown final bytes come through here too, undrawn, so they cannot leave the parser inside a
    // sequence.
    a.state = AnsiParserState::normal;
    a.parameters.clear();
}

}  // namespace

void ansi_init(AnsiRenderer& a, Console& con) {
    a.console = &con;
    a.text_memory = text_screen(con);
    a.parameters.reserve(max_parameters);
}

void ansi_move_to(AnsiRenderer& a, std::uint8_t column, std::uint8_t row) {
    a.column = column;
    a.row = row;
}

void ansi_reset_highest_row(AnsiRenderer& a) { a.highest_row = 0; }

void ansi_line_end(AnsiRenderer& a) {
    ++a.row;
    a.column = 1;
}

void ansi_reset_parser(AnsiRenderer& a) {
    a.state = AnsiParserState::normal;
    a.parameters.clear();
}

void ansi_write_char(AnsiRenderer& a, std::uint8_t b) {
    switch (a.state) {
        case AnsiParserState::normal:
            // A tab bypasses draw_byte: it goes to the next multiple of 8 (column 1 to 8, 8 to
            // 16), writes no cell and leaves highest_row alone.
            if (b == esc)
                a.state = AnsiParserState::escape;
            else if (b == 9)
                a.column = std::uint16_t((a.column / 8 + 1) * 8);
            else
                draw_byte(a, b);
            break;
        case AnsiParserState::escape:
            if (b == '[') {
                a.state = AnsiParserState::sequence;
                a.parameters.clear();
            } else {
                // Only ESC[ opens a sequence; any other byte after ESC is swallowed with it.
                a.state = AnsiParserState::normal;
            }
            break;
        case AnsiParserState::sequence:
            if ((b >= '0' && b <= '9') || b == ';') {
                if (a.parameters.size() < max_parameters) a.parameters.push_back(char(b));
            } else if (b != '?') {
                // A '?' is skipped; any other byte that is no digit or ';' ends the sequence.
                run_sequence(a, b);
            }
            break;
    }
}

void ansi_write(AnsiRenderer& a, std::string_view s) {
    for (char c : s) ansi_write_char(a, std::uint8_t(c));
}

// Bits 0-2 are the foreground, 3 brightness, 4-6 the background and 7 blink. Unknown parameters
// change nothing.
std::uint8_t sgr_attribute(std::uint8_t a, std::uint32_t p) {
    if (p == 0) return 0x07;
    if (p == 1) return a | 0x08;
    if (p == 5) return a | 0x80;
    // Reverse drops brightness, swaps the two colours and keeps blink: 0x9E becomes 0xE1.
    if (p == 7) {
        a &= std::uint8_t(~0x08);
        return std::uint8_t((a & 0x80) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    }
    if (p >= 30 && p <= 37) return std::uint8_t((a & 0xF8) | adapter_colour[p - 30]);
    // The mask 0x8F keeps all but the background: 44 turns 0x07 into 0x17.
    if (p >= 40 && p <= 47) return std::uint8_t((a & 0x8F) | (adapter_colour[p - 40] << 4));
    return a;
}

std::uint32_t next_parameter(std::string_view& rest) {
    std::size_t end = rest.find(';');
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    std::uint32_t n = 0;
    // Capping at each digit keeps the product at 655359 or less, so long digit runs cannot
    // overflow.
    for (char c : field)
        if (c >= '0' && c <= '9') n = std::min<std::uint32_t>(n * 10 + std::uint32_t(c - '0'), 65535);
    return n;
}
