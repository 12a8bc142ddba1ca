/*
 * Turns text memory down to the cursor into UTF-8 lines cut to their visible width, adding
 * truecolor escapes where the attribute changes, then writes the finished string to standard
 * output in one go.
 */
#include "host/screen_handoff.h"

#include <cstdio>

#include "pc/machine.h"
#include "pc/screen_geometry.h"
#include "video/cp437.h"
#include "video/scanout.h"

namespace {
void append_colour(std::string& out, const Machine& m, int colour, bool background) {
    const std::uint32_t rgb = adapter_colour(m, colour);
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;2;%u;%u;%um", background ? 48 : 38, rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
    out += buf;
}
}  // namespace

std::string screen_handoff_text(const Machine& m, bool colour) {
    // The cursor's own row counts only once the cursor has left column 0: row 5, column 0 gives
    // rows 0-4, column 3 gives rows 0-5.
    const int rows = m.bios_video.cursor_row + (m.bios_video.cursor_column > 0 ? 1 : 0);
    std::string out;
    for (int r = 0; r < rows && r < screen::rows; ++r) {
        const std::uint8_t* row = &m.text.bytes[std::size_t(r) * screen::row_bytes];
        auto blank = [&](int c) { return row[c * 2] == ' ' || row[c * 2] == 0 || row[c * 2] == 0xFF; };
        auto shows_background = [&](int c) { return colour && (row[c * 2 + 1] & 0x70) != 0; };
        int width = screen::columns;
        while (width > 0 && blank(width - 1) && !shows_background(width - 1)) --width;
        int last_attr = -1;
        for (int c = 0; c < width; ++c) {
            const std::uint8_t attr = row[c * 2 + 1];
            if (colour && attr != last_attr) {
                append_colour(out, m, attr & 15, false);
                // Bit 7 is masked off, so attribute 0x9F gives background 1.
                append_colour(out, m, (attr >> 4) & 7, true);
                last_attr = attr;
            }
            out += cp437_utf8(row[c * 2]);
        }
        // Resetting before the newline keeps a background from running on into the next line or
        // the prompt.
        if (last_attr >= 0) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

void hand_screen_to_terminal(const Machine& m, bool colour) {
    const std::string text = screen_handoff_text(m, colour);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
