#include "zine/reader/ansi_renderer.h"

#include <algorithm>

#include "console/console.h"

AnsiRenderer ansi;

namespace {

constexpr std::uint8_t esc = 27;
constexpr std::uint8_t background_bits = 0x70;
constexpr std::size_t max_parameters = 255;
constexpr int screen_rows = 25;

// ANSI numbers colours red-green-blue, the adapter blue-green-red.
constexpr std::uint8_t adapter_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The only place the renderer writes text memory: cells off the page are dropped.
void put_cell(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
    if (column < 1 || column > ansi_page_columns || row < 1 || row > ansi_page_rows) return;
    std::uint8_t* cell = ansi.text_memory + ((row - 1) * ansi_page_columns + (column - 1)) * 2;
    cell[0] = ch;
    cell[1] = attribute;
}

void clear_background() { set_text_attribute(std::uint8_t(text_attribute() & ~background_bits)); }

// Bytes of the normal state other than ESC and tab.
void draw_byte(std::uint8_t b) {
    switch (b) {
        case 7:
            speaker_tone(2000);
            delay_ms(75);
            speaker_off();
            break;
        case 8:
            if (ansi.column > 1) {
                --ansi.column;
                put_cell(ansi.column, ansi.row, ' ', text_attribute());
            } else if (ansi.row > 1) {
                ansi.column = ansi_page_columns;
                --ansi.row;
                put_cell(ansi.column, ansi.row, ' ', text_attribute());
            }
            break;
        case 10:
            clear_background();
            ++ansi.row;
            break;
        case 11:
            ansi.column = 1;
            ansi.row = 1;
            break;
        case 12:
            clear_background();
            ansi.column = 1;
            ansi.row = 1;
            break;
        case 13:
            clear_background();
            ansi.column = 1;
            break;
        default:
            put_cell(ansi.column, ansi.row, b, text_attribute());
            if (++ansi.column == ansi_page_columns + 1) {
                ansi.column = 1;
                ++ansi.row;
            }
            break;
    }
    if (ansi.row > ansi.highest_row) ansi.highest_row = ansi.row;
}

// A count for the cursor moves: 0 means 1.
int move_count(std::string_view& rest) {
    std::uint32_t n = next_parameter(rest);
    return n == 0 ? 1 : int(n);
}

void select_graphic_rendition() {
    std::string_view rest = ansi.parameters;
    std::uint8_t attribute = text_attribute();
    if (rest.empty()) attribute = sgr_attribute(attribute, 0);
    while (!rest.empty()) attribute = sgr_attribute(attribute, next_parameter(rest));
    set_text_attribute(attribute);
}

// Moves are worked out in int, so no parameter or sum can wrap round; the
// clamps are those of the sequences themselves.
void run_sequence(std::uint8_t b) {
    std::string_view rest = ansi.parameters;
    switch (b) {
        case 'A':
            ansi.row = std::uint16_t(std::max(1, int(ansi.row) - move_count(rest)));
            break;
        case 'B':
            ansi.row = std::uint16_t(std::min(screen_rows, int(ansi.row) + move_count(rest)));
            break;
        case 'C':
            ansi.column = std::uint16_t(std::min(ansi_page_columns, int(ansi.column) + move_count(rest)));
            break;
        case 'D':
            ansi.column = std::uint16_t(std::max(1, int(ansi.column) - move_count(rest)));
            break;
        case 'H':
        case 'f': {
            std::uint32_t row = next_parameter(rest), column = next_parameter(rest);
            ansi.row = std::uint16_t(std::clamp<std::uint32_t>(row, 1, screen_rows));
            ansi.column = std::uint16_t(std::clamp<std::uint32_t>(column, 1, ansi_page_columns));
            break;
        }
        case 'J':
            clear_screen();
            ansi.column = 1;
            ansi.row = 1;
            break;
        case 'K':
            for (int c = ansi.column; c <= ansi_page_columns; ++c) put_cell(c, ansi.row, ' ', text_attribute());
            break;
        case 'm':
            select_graphic_rendition();
            break;
        case 's':
            ansi.saved_column = std::uint8_t(ansi.column);
            ansi.saved_row = std::uint8_t(ansi.row);
            break;
        case 'u':
            ansi_move_to(ansi.saved_column, ansi.saved_row);
            break;
        default:
            break;
    }
    ansi.state = AnsiParserState::normal;
    ansi.parameters.clear();
}

}  // namespace

void ansi_init() {
    ansi.text_memory = text_screen();
    ansi.parameters.reserve(max_parameters);
}

void ansi_move_to(std::uint8_t column, std::uint8_t row) {
    ansi.column = column;
    ansi.row = row;
}

void ansi_write_char(std::uint8_t b) {
    switch (ansi.state) {
        case AnsiParserState::normal:
            if (b == esc)
                ansi.state = AnsiParserState::escape;
            else if (b == 9)
                ansi.column = std::uint16_t((ansi.column / 8 + 1) * 8);
            else
                draw_byte(b);
            break;
        case AnsiParserState::escape:
            if (b == '[') {
                ansi.state = AnsiParserState::sequence;
                ansi.parameters.clear();
            } else {
                ansi.state = AnsiParserState::normal;
            }
            break;
        case AnsiParserState::sequence:
            if ((b >= '0' && b <= '9') || b == ';') {
                if (ansi.parameters.size() < max_parameters) ansi.parameters.push_back(char(b));
            } else if (b != '?') {
                run_sequence(b);
            }
            break;
    }
}

void ansi_write(std::string_view s) {
    for (char c : s) ansi_write_char(std::uint8_t(c));
}

std::uint8_t sgr_attribute(std::uint8_t a, std::uint32_t p) {
    if (p == 0) return 0x07;
    if (p == 1) return a | 0x08;
    if (p == 5) return a | 0x80;
    if (p == 7) {
        a &= std::uint8_t(~0x08);
        return std::uint8_t((a & 0x80) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    }
    if (p >= 30 && p <= 37) return std::uint8_t((a & 0xF8) | adapter_colour[p - 30]);
    if (p >= 40 && p <= 47) return std::uint8_t((a & 0x8F) | (adapter_colour[p - 40] << 4));
    return a;
}

std::uint32_t next_parameter(std::string_view& rest) {
    std::size_t end = rest.find(';');
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    std::uint32_t n = 0;
    for (char c : field)
        if (c >= '0' && c <= '9') n = std::min<std::uint32_t>(n * 10 + std::uint32_t(c - '0'), 65535);
    return n;
}
