/*
 * Draws a framed help box over an 80x25 text picture and keeps the flag that says whether it is
 * up. key_overlay_cell works out one cell at a time from constants alone, and draw_key_overlay
 * paints pixels through the same function, so both give the same box. Neither looks at the flag
 * that KeyOverlayState::take switches: the caller decides when to draw and has to bring the
 * picture back after hiding.
 */
#include "frontends/key_overlay.h"

#include <string_view>

#include "pc/builtin_font.h"

namespace {
// The lines inside the frame; the frame carries a title at the top and the
// way out at the bottom.
constexpr std::string_view text[] = {
    "Arrows, Home, End   move through a menu",
    "Enter               choose",
    "Esc                 back, or leave",
    "",
    "In an article:",
    "Up, Down, wheel     glide up or down",
    "PgUp, PgDn          push faster",
    "Enter, Space        stop",
    "Home, End           first or last screen",
    "",
    "Window: Alt+Enter   full screen",
    "Ctrl+F5, Alt+F5     screenshots",
    "Ctrl+C              stop the program",
};
constexpr std::string_view title = " Keys ";
constexpr std::string_view footer = " any key closes this help ";
constexpr int inner = 45;  // columns between the frame's sides
constexpr int rows = int(std::size(text)) + 2;
constexpr int columns = inner + 2;
// With 13 lines of text, rows is 15 and top is 5, so the box covers rows 5 to 19; columns is 47,
// left is 33 / 2 = 16, and it covers columns 16 to 62.
constexpr int top = (25 - rows) / 2;
constexpr int left = (80 - columns) / 2;

constexpr std::uint8_t horizontal = 0xC4, vertical = 0xB3;
constexpr std::uint8_t top_left = 0xDA, top_right = 0xBF, bottom_left = 0xC0, bottom_right = 0xD9;
constexpr std::uint32_t text_colour = 0xFFFFFF, frame_colour = 0x55FFFF, background = 0x0000AA;
constexpr std::uint8_t f1_scan = 0x3B;

// A blank on either side of the text leaves inner - 2 = 43 characters a line. Checked while
// compiling, since a longer line would touch the frame or be cut without notice.
constexpr bool text_fits() {
    for (std::string_view l : text)
        if (int(l.size()) > inner - 2) return false;
    return int(footer.size()) < inner - 2;
}
static_assert(text_fits());

// Column c (0-based, 0 and columns-1 being the frame) of frame row 0 or rows-1.
std::uint8_t border_code(bool top_row, int c) {
    if (c == 0) return top_row ? top_left : bottom_left;
    if (c == columns - 1) return top_row ? top_right : bottom_right;
    // The title two columns in; the footer two columns from the right.
    const std::string_view label = top_row ? title : footer;
    // The footer's 26 characters start at 47 - 3 - 26 = 18 and end at 43, two strokes before the
    // corner at 46.
    const int start = top_row ? 3 : columns - 3 - int(label.size());
    if (c >= start && c < start + int(label.size())) return std::uint8_t(label[std::size_t(c - start)]);
    return horizontal;
}
}  // namespace

std::optional<OverlayCell> key_overlay_cell(int column, int row) {
    if (row < top || row >= top + rows || column < left || column >= left + columns) return std::nullopt;
    const int r = row - top, c = column - left;
    if (r == 0 || r == rows - 1) return OverlayCell{border_code(r == 0, c), frame_colour, background};
    if (c == 0 || c == columns - 1) return OverlayCell{vertical, frame_colour, background};
    const std::string_view line = text[std::size_t(r - 1)];
    const int at = c - 2;  // one blank after the side
    const std::uint8_t code = at >= 0 && at < int(line.size()) ? std::uint8_t(line[std::size_t(at)]) : ' ';
    return OverlayCell{code, text_colour, background};
}

void draw_key_overlay(std::uint32_t* pixels) {
    for (int row = top; row < top + rows; ++row)
        for (int column = left; column < left + columns; ++column) {
            const std::optional<OverlayCell> covered = key_overlay_cell(column, row);
            if (!covered) continue;
            const OverlayCell cell = *covered;
            const std::uint8_t* glyph = &builtin_font_8x16[cell.code * 16];
            // Glyphs are 8 dots wide in cells of 9. For codes 0xC0 to 0xDF the ninth dot repeats
            // the eighth, as on a VGA, so the frame's horizontal strokes join without gaps;
            // elsewhere it is background.
            const bool ninth_copies = cell.code >= 0xC0 && cell.code <= 0xDF;
            for (int line = 0; line < 16; ++line) {
                std::uint32_t* out = pixels + std::size_t(row * 16 + line) * 720 + std::size_t(column) * 9;
                for (int x = 0; x < 9; ++x) {
                    const bool dot = x < 8 ? (glyph[line] & (0x80 >> x)) != 0 : ninth_copies && (glyph[line] & 1);
                    out[x] = dot ? cell.fg : cell.bg;
                }
            }
        }
}

bool KeyOverlayState::take(const KeyStroke& key) {
    // Tested before F1, so F1 also closes an open overlay instead of showing it again.
    if (shown) {
        shown = false;
        return true;
    }
    if (key.ascii == 0 && key.scan == f1_scan) {
        shown = true;
        return true;
    }
    return false;
}
