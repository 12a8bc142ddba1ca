#pragma once
// Rows of the text page as text files: plain UTF-8, UTF-8 with 24-bit SGR
// colours for a truecolor terminal, and HTML with coloured spans. Each keeps
// the cells exactly: one line per row, 80 characters a line (the plain text
// drops trailing blanks), code page 437 shown as Unicode, so no byte of the
// page ever reaches a terminal or a browser as a control sequence or markup.
#include <array>
#include <cstdint>
#include <string>

class Machine;

struct PageCells {
    const std::uint8_t* cells = nullptr;  // character, attribute pairs, 80 a row
    int rows = 0;
    std::array<std::uint32_t, 16> colours{};  // text colours 0-15 as 0xRRGGBB
    bool blink_enabled = true;                // attribute bit 7 blinks (else it selects bright backgrounds)
};

// Rows 1 to `rows` of the machine's text page in the adapter's present colours.
PageCells page_cells(const Machine& m, int rows);

std::string page_plain_text(const PageCells& page);
std::string page_ansi_text(const PageCells& page);
std::string page_html(const PageCells& page, const std::string& title);
