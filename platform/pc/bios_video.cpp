// BIOS video services of mode 3: the mode set, the cursor type with the
// adapter's translation of 8-line cursor values to its 16-line cells, the
// cursor position, and loading a user font into block 0.
#include "pc/machine.h"

void Machine::bios_set_mode3() {
    text.fill_blank(0x07);
    dac.load_default();
    attributes.reset_mode3();
    chargen.load_builtin();
    crtc.reset_mode3();
    bios_set_cursor_type(6, 7);
    bios_set_cursor_position(0, 0);
}

void Machine::bios_set_cursor_type(std::uint8_t start, std::uint8_t end) {
    bios_video.cursor_start = start;
    bios_video.cursor_end = end;
    int first = start, last = end;
    const int cheight = 15;  // last scan line of a 16-line cell
    if (!((first & 0xE0) || (last & 0xE0))) {
        if (last < first) {
            if (last != 0) {
                first = last;
                last = cheight;
            }
        } else if ((first | last) >= cheight || last != cheight - 1 || first != cheight) {
            if (last > 3) {
                if (first + 2 < last) {
                    if (first > 2) first = (cheight + 1) / 2;
                    last = cheight;
                } else {
                    first = first - last + cheight;
                    last = cheight;
                    if (cheight > 0xC) {
                        --first;
                        --last;
                    }
                }
            }
        }
    }
    crtc.write(0x0A, std::uint8_t(first));
    crtc.write(0x0B, std::uint8_t(last));
}

void Machine::bios_set_cursor_position(int column, int row) {
    bios_video.cursor_column = column;
    bios_video.cursor_row = row;
    std::uint16_t loc = std::uint16_t(row * screen::columns + column);
    crtc.write(0x0E, std::uint8_t(loc >> 8));
    crtc.write(0x0F, std::uint8_t(loc & 0xFF));
}

void Machine::bios_load_user_font(const std::uint8_t* glyphs, int height, int count, int first) {
    chargen.load(glyphs, height, count, first);
}
