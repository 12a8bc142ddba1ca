/*
 * Renders the character and attribute pairs of a text page as plain, ANSI or HTML text. page_cells
 * gathers a view of the machine's page, and the three writers walk it row by row, turning
 * characters into UTF-8 through cp437_utf8. The two coloured writers resolve each attribute with
 * colours_of and start a new colour run only where the resulting look changes.
 */
#include "video/page_formats.h"

#include <cstdio>

#include "pc/machine.h"
#include "video/cp437.h"
#include "video/scanout.h"

namespace {
constexpr int columns = screen::columns;

// What an attribute looks like once resolved. Runs are compared by this rather than by attribute
// byte, so different attributes with the same colours and blink share a run.
struct CellColours {
    std::uint32_t fg, bg;
    bool blink;
    bool operator==(const CellColours&) const = default;
};

// Bit 7 is either blink or the background's high bit: attribute 0x9E gives text colour 14 on
// background 1, blinking, when blinking is enabled, and 14 on background 9, steady, when it is
// not.
CellColours colours_of(const PageCells& p, std::uint8_t attr) {
    const bool blink = p.blink_enabled && (attr & 0x80);
    const int bg = p.blink_enabled ? (attr >> 4) & 7 : attr >> 4;
    return {p.colours[attr & 15], p.colours[std::size_t(bg)], blink};
}

// Cells are two bytes, character first: row 1, column 2 has its character at (80 + 2) * 2 = 164
// and its attribute at 165.
std::uint8_t char_at(const PageCells& p, int row, int col) {
    return p.cells[(std::size_t(row) * columns + std::size_t(col)) * 2];
}
std::uint8_t attr_at(const PageCells& p, int row, int col) {
    return p.cells[(std::size_t(row) * columns + std::size_t(col)) * 2 + 1];
}

std::string hex_colour(std::uint32_t rgb) {
    // Exactly '#', six digits and the terminator; the mask below keeps the number to six digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", unsigned(rgb & 0xFFFFFF));
    return buf;
}

std::string sgr(const CellColours& c) {
    char buf[64];
    // Blink is switched off explicitly with 25, since a line is not reset between runs and an
    // earlier 5 would carry on.
    std::snprintf(buf, sizeof buf, "\x1b[%d;38;2;%u;%u;%u;48;2;%u;%u;%um", c.blink ? 5 : 25, unsigned(c.fg >> 16 & 255),
                  unsigned(c.fg >> 8 & 255), unsigned(c.fg & 255), unsigned(c.bg >> 16 & 255),
                  unsigned(c.bg >> 8 & 255), unsigned(c.bg & 255));
    return buf;
}

void append_escaped(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
    }
}

// Text between tags: quotes need no escaping there.
void append_html_char(std::string& out, std::uint8_t code) {
    if (code == '&' || code == '<' || code == '>')
        append_escaped(out, char(code));
    else
        out += cp437_utf8(code);
}
}  // namespace

PageCells page_cells(const Machine& m, int rows) {
    PageCells p;
    // Borrowed, not copied: the result must not outlive the machine, and later writes to text
    // memory show through it. The colours are copies taken now.
    p.cells = m.text.bytes.data();
    p.rows = rows;
    for (int i = 0; i < 16; ++i) p.colours[std::size_t(i)] = adapter_colour(m, i);
    p.blink_enabled = m.attributes.blink_enabled;
    return p;
}

std::string page_plain_text(const PageCells& p) {
    std::string out;
    for (int r = 0; r < p.rows; ++r) {
        std::string line;
        for (int c = 0; c < columns; ++c) line += cp437_utf8(char_at(p, r, c));
        // On an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string page_ansi_text(const PageCells& p) {
    std::string out;
    for (int r = 0; r < p.rows; ++r) {
        // Every line sets its colours afresh and ends reset, so any line
        // shown alone (grep, head, a pager) has the right colours.
        for (int c = 0; c < columns; ++c) {
            const CellColours look = colours_of(p, attr_at(p, r, c));
            // Testing c == 0 first also keeps the comparison from reading a cell before the row.
            if (c == 0 || !(look == colours_of(p, attr_at(p, r, c - 1)))) out += sgr(look);
            out += cp437_utf8(char_at(p, r, c));
        }
        out += "\x1b[0m\n";
    }
    return out;
}

std::string page_html(const PageCells& p, const std::string& title) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    for (char ch : title) append_escaped(out, ch);
    // The adapter blinks with a period of 32 frames at 70.086 Hz.
    out +=
        "</title>\n<style>body{background:#000;margin:1em}pre{font:16px/16px monospace;margin:0}"
        ".k{animation:k 0.457s step-end infinite}@keyframes k{50%{color:transparent}}</style>\n"
        "</head><body><pre>";
    for (int r = 0; r < p.rows; ++r) {
        // The inner loop advances c. It takes at least one cell each time, as the first one
        // matches its own look, so the outer loop ends.
        for (int c = 0; c < columns;) {
            const CellColours look = colours_of(p, attr_at(p, r, c));
            out += "<span ";
            if (look.blink) out += "class=\"k\" ";
            out += "style=\"color:" + hex_colour(look.fg) + ";background:" + hex_colour(look.bg) + "\">";
            for (; c < columns && colours_of(p, attr_at(p, r, c)) == look; ++c) append_html_char(out, char_at(p, r, c));
            out += "</span>";
        }
        out += '\n';
    }
    out += "</pre></body></html>\n";
    return out;
}
