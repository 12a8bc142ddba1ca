/*
 * Turns the text rows above and at the cursor into one UTF-8 string, with 24-bit colour escapes if
 * asked, and writes it to standard output in a single call. Colours go through the machine's
 * palette and DAC, so a reprogrammed palette carries over.
 */
#include "screen_handoff.h"

#include <cstdio>
#include <string>

#include "cp437.h"
#include "machine.h"

namespace {
// ANSI colour of an adapter colour number, taken from the current DAC.
std::string truecolour(const Machine& m, int colour, bool background) {
    const std::uint8_t* e = &m.dac.rgb[std::size_t(m.attributes.palette[colour & 15] & 0x3F) * 3];
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;2;%d;%d;%dm", background ? 48 : 38, e[0] * 255 / 63, e[1] * 255 / 63,
                  e[2] * 255 / 63);
    return buf;
}
}  // namespace

void hand_screen_to_terminal(const Machine& m, bool colour) {
    // A cursor in column 0 has not begun its row: row 5, column 0 prints rows 0 to 4, column 3
    // prints row 5 too.
    int last_row = m.bios_video.cursor_row + (m.bios_video.cursor_column > 0 ? 1 : 0);
    std::string out;
    for (int r = 0; r < last_row && r < 25; ++r) {
        const std::uint8_t* row = &m.text.bytes[std::size_t(r) * 160];
        int width = 80;
        // Trailing blanks on black are dropped; coloured ones are kept.
        while (width > 0 && (row[(width - 1) * 2] == ' ' || row[(width - 1) * 2] == 0) &&
               (!colour || (row[(width - 1) * 2 + 1] & 0x70) == 0))
            --width;
        // No attribute byte equals -1, so the first cell sets its colours.
        int last_attr = -1;
        for (int c = 0; c < width; ++c) {
            std::uint8_t attr = row[c * 2 + 1];
            if (colour && attr != last_attr) {
                out += truecolour(m, attr & 15, false) + truecolour(m, (attr >> 4) & 7, true);
                last_attr = attr;
            }
            out += cp437_utf8(row[c * 2]);
        }
        // Reset before the newline, so the background does not run on into the terminal's next
        // line.
        if (colour && last_attr >= 0) out += "\x1b[0m";
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}
