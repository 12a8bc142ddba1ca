#include "frontends/key_overlay.h"

#include <cstring>
#include <string_view>

#include "pc/builtin_font.h"

namespace {
// Single-line frame in code page 437, then the text lines.
constexpr std::string_view lines[] = {
    "\xDA\xC4\xC4 Keys "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3 Arrows, Home, End   move through a menu     \xB3",
    "\xB3 Enter               choose                  \xB3",
    "\xB3 Esc                 back, or leave          \xB3",
    "\xB3                                             \xB3",
    "\xB3 In an article:                              \xB3",
    "\xB3 Up, Down, wheel     glide up or down        \xB3",
    "\xB3 PgUp, PgDn          push faster             \xB3",
    "\xB3 Enter, Space        stop                    \xB3",
    "\xB3 Home, End           first or last screen    \xB3",
    "\xB3                                             \xB3",
    "\xB3 Window: Alt+Enter   full screen             \xB3",
    "\xB3 Ctrl+F5, Alt+F5     screenshots             \xB3",
    "\xB3 Ctrl+C              stop the program        \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 any key closes this help \xC4\xC4\xD9",
};
constexpr int rows = int(std::size(lines));
constexpr int columns = int(lines[0].size());
constexpr int top = (25 - rows) / 2;
constexpr int left = (80 - columns) / 2;

constexpr std::uint32_t text_colour = 0xFFFFFF, frame_colour = 0x55FFFF, background = 0x0000AA;
constexpr std::uint8_t f1_scan = 0x3B;

// Every line as wide as the frame: a typo here would tear the box.
constexpr bool same_widths() {
    for (std::string_view l : lines)
        if (int(l.size()) != columns) return false;
    return true;
}
static_assert(same_widths());
}  // namespace

std::optional<OverlayCell> key_overlay_cell(int column, int row) {
    if (row < top || row >= top + rows || column < left || column >= left + columns) return std::nullopt;
    const int r = row - top, c = column - left;
    const std::uint8_t code = std::uint8_t(lines[r][std::size_t(c)]);
    const bool frame = r == 0 || r == rows - 1 || c == 0 || c == columns - 1;
    return OverlayCell{code, frame ? frame_colour : text_colour, background};
}

void draw_key_overlay(std::uint32_t* pixels) {
    for (int row = top; row < top + rows; ++row)
        for (int column = left; column < left + columns; ++column) {
            const OverlayCell cell = *key_overlay_cell(column, row);
            const std::uint8_t* glyph = &builtin_font_8x16[cell.code * 16];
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
