#pragma once
// The ANSI renderer draws article text straight into the 204-row text page.
// It keeps its own cursor (1-based column and row, counted from the top of the
// page, not of the screen), understands the colour and cursor sequences that
// articles use, and writes cells without going through the console's text
// output, so an article can be far taller than the screen. The colour it
// draws in is the current attribute of the console it is bound to: an
// article's colours stay on the console after it, as the menus expect.
//
// The cursor follows its rules in 16-bit arithmetic even where they lead off
// the page (a tab from column 80, a restore before any save, text past row
// 204); a cell write that would land outside rows 1-204 and columns 1-80 is
// dropped, so every cell inside the page is exactly what the rules put there.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "pc/screen_geometry.h"

enum class AnsiParserState : std::uint8_t { normal, escape, sequence };

struct AnsiRenderer {
    Console* console = nullptr;  // whose text memory and current attribute it draws with
    std::uint16_t column = 0;
    std::uint16_t row = 0;
    // The highest row that a drawn byte (not an escape sequence) has reached.
    std::uint16_t highest_row = 0;
    std::uint8_t* text_memory = nullptr;
    AnsiParserState state = AnsiParserState::normal;
    std::string parameters;  // digits and ';' of the sequence being read, at most 255
    std::uint8_t saved_column = 0;
    std::uint8_t saved_row = 0;
};
// The program has one renderer, in the reader's state.

constexpr int ansi_page_rows = screen::page_rows;
constexpr int ansi_page_columns = screen::columns;

// Binds the renderer to the console's colour text memory and attribute.
void ansi_init(AnsiRenderer& a, Console& con);
// Sets the cursor without any check.
void ansi_move_to(AnsiRenderer& a, std::uint8_t column, std::uint8_t row);
// Runs one byte through the escape parser.
void ansi_write_char(AnsiRenderer& a, std::uint8_t b);
void ansi_write(AnsiRenderer& a, std::string_view s);

// What the article library asks of the renderer around an article: a fresh
// count of rows reached, a line end of the library (the next row, column 1,
// with no byte through the byte handler: the background colour stays and
// highest_row waits for a byte drawn on the new row), and, before a note of
// its own, a parser out of any sequence an earlier article left open.
void ansi_reset_highest_row(AnsiRenderer& a);
void ansi_line_end(AnsiRenderer& a);
void ansi_reset_parser(AnsiRenderer& a);

// The attribute that one select-graphic-rendition parameter makes of `attribute`.
std::uint8_t sgr_attribute(std::uint8_t attribute, std::uint32_t parameter);
// Takes the next ';'-separated number off the front of `rest`: an empty field
// or an exhausted string gives 0; values saturate at 65535.
std::uint32_t next_parameter(std::string_view& rest);
