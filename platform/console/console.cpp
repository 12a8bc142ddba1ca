/*
 * Carries out the text screen, keyboard, speaker and video register work on the emulated PC. Text
 * goes straight into text memory as pairs of character and attribute, starting at the cursor the
 * BIOS state holds. The colour setters change only con.text_attribute, which colours cells written
 * or blanked afterwards. Keys come from the BIOS, with con.pending_scan carrying half a key from
 * one call to the next. Sound, palette and display start are set through port_out and port_in.
 */
#include "console/console.h"

#include "pc/machine.h"
#include "pc/screen_geometry.h"

namespace {
std::uint8_t* cell(Console& con, int col0, int row0) { return con.machine.text.cell(col0, row0); }

// Moves every row up by one and blanks the bottom one in the current attribute. The ranges
// overlap, which a forward copy allows because the destination begins before the source.
void scroll_up(Console& con) {
    auto& bytes = con.machine.text.bytes;
    std::copy(bytes.begin() + screen::row_bytes, bytes.begin() + screen::row_bytes * screen::rows, bytes.begin());
    for (int c = 0; c < screen::columns; ++c) {
        cell(con, c, screen::rows - 1)[0] = ' ';
        cell(con, c, screen::rows - 1)[1] = con.text_attribute;
    }
}
}  // namespace

void console_init(Console& con) {
    const auto& v = con.machine.bios_video;
    con.text_attribute = cell(con, v.cursor_column, v.cursor_row)[1] & 0x7F;
    con.pending_scan = -1;
}

void clear_screen(Console& con) {
    for (int r = 0; r < screen::rows; ++r)
        for (int c = 0; c < screen::columns; ++c) {
            cell(con, c, r)[0] = ' ';
            cell(con, c, r)[1] = con.text_attribute;
        }
    con.machine.bios_set_cursor_position(0, 0);
}

// Blanks from the cursor's own column onwards; the cursor stays where it is.
void clear_to_line_end(Console& con) {
    const auto& v = con.machine.bios_video;
    for (int c = v.cursor_column; c < screen::columns; ++c) {
        cell(con, c, v.cursor_row)[0] = ' ';
        cell(con, c, v.cursor_row)[1] = con.text_attribute;
    }
}

void move_cursor(Console& con, int x, int y) {
    // A position off the screen leaves the cursor unmoved. The BIOS counts from 0, so (80, 25)
    // becomes (79, 24).
    if (x < 1 || x > screen::columns || y < 1 || y > screen::rows) return;
    con.machine.bios_set_cursor_position(x - 1, y - 1);
}

int cursor_x(const Console& con) { return con.machine.bios_video.cursor_column + 1; }
int cursor_y(const Console& con) { return con.machine.bios_video.cursor_row + 1; }

std::uint8_t text_attribute(const Console& con) { return con.text_attribute; }
void set_text_attribute(Console& con, std::uint8_t a) { con.text_attribute = a; }
void set_text_colour(Console& con, int k) {
    // Keeps the background and takes blinking from k: 16 and above sets bit 7, less clears it.
    // With attribute 0x1F and k = 20 the result is 0x10 | 0x04 | 0x80 = 0x94.
    con.text_attribute = std::uint8_t((con.text_attribute & 0x70) | (k & 0x0F) | (k >= 16 ? 0x80 : 0));
}
void set_text_background(Console& con, int k) {
    // Keeps blinking and foreground; only three bits of k count. Attribute 0x07 with k = 1 gives
    // 0x17.
    con.text_attribute = std::uint8_t((con.text_attribute & 0x8F) | ((k & 7) << 4));
}
void set_high_intensity(Console& con) { con.text_attribute |= 0x08; }
void set_low_intensity(Console& con) { con.text_attribute &= std::uint8_t(~0x08); }

// Follows the cursor in local variables and sets it once at the end. Only codes 13 and 10 act as
// controls; any other byte, 7 and 8 included, is stored as a character.
void write_text(Console& con, std::string_view s) {
    int col = con.machine.bios_video.cursor_column, row = con.machine.bios_video.cursor_row;
    auto next_row = [&] {
        if (++row >= screen::rows) {
            row = screen::rows - 1;
            scroll_up(con);
        }
    };
    for (unsigned char ch : s) {
        if (ch == 13) {
            col = 0;
        } else if (ch == 10) {
            next_row();
        } else {
            cell(con, col, row)[0] = ch;
            cell(con, col, row)[1] = con.text_attribute;
            // The wrap comes at once, not with the next character: writing the bottom right cell
            // scrolls the screen and leaves the cursor at the start of the last row.
            if (++col >= screen::columns) {
                col = 0;
                next_row();
            }
        }
    }
    con.machine.bios_set_cursor_position(col, row);
}

void write_line(Console& con, std::string_view s) {
    write_text(con, s);
    write_text(con, "\r\n");
}

// An extended key takes two calls: the first returns 0 and keeps the scan code, the second returns
// that code without asking the BIOS. The up arrow thus reads as 0, then 0x48.
int read_key(Console& con) {
    if (con.pending_scan >= 0) {
        int scan = con.pending_scan;
        con.pending_scan = -1;
        return scan;
    }
    KeyStroke k = con.machine.bios_read_key();
    if (k.ascii == 0) con.pending_scan = k.scan;
    return k.ascii;
}

// The kept half of an extended key counts as a key, since the next read_key returns without
// waiting.
bool key_pressed(Console& con) { return con.pending_scan >= 0 || con.machine.bios_key_ready(); }

int read_key_code(Console& con) {
    int c = read_key(con);
    // Folds both halves into one number: Enter gives 13, the up arrow 0x48 * 256 = 0x4800.
    return c != 0 ? c : read_key(con) * 256;
}

void check_stop_request(Console& con) { con.machine.poll_stop(); }

// Widened before multiplying, as a 32-bit product would overflow beyond 4294 ms.
void delay_ms(Console& con, unsigned n) { con.machine.wait_ns(std::uint64_t(n) * 1000000ull); }

void speaker_tone(Console& con, unsigned hz) {
    // The timer's divisor has 16 bits. Its clock of about 1.19 MHz divided by 19 gives some
    // 62,800, which fits; divided by 18 it would not. This also keeps hz = 0 from dividing by
    // zero.
    if (hz < 19) hz = 19;
    unsigned count = unsigned(Pit::input_hz / hz);
    port_out(con, Pit::control_port, 0xB6);
    port_out(con, Pit::channel2_port, std::uint8_t(count & 0xFF));
    port_out(con, Pit::channel2_port, std::uint8_t(count >> 8));
    // Bits 0 and 1 start the timer channel and connect the speaker; the port's other bits are
    // kept, as they are in speaker_off.
    port_out(con, Pit::gate_port, port_in(con, Pit::gate_port) | 3);
}

void speaker_off(Console& con) { port_out(con, Pit::gate_port, port_in(con, Pit::gate_port) & 0xFC); }

void set_video_mode(Console& con, int mode) {
    if (mode != 3) return;  // the only mode either program uses
    con.machine.bios_set_mode3();
}

void set_cursor_shape(Console& con, std::uint8_t start, std::uint8_t end) {
    con.machine.bios_set_cursor_type(start, end);
}

void load_user_font(Console& con, const std::uint8_t* glyphs, int height, int count, int first) {
    con.machine.bios_load_user_font(glyphs, height, count, first);
}

void wait_vertical_retrace(Console& con) {
    // A retrace already running is waited out first, so the second loop ends at the start of a
    // fresh one.
    while (port_in(con, InputStatus::port) & 8) {
    }
    while (!(port_in(con, InputStatus::port) & 8)) {
    }
}

void read_dac_palette(Console& con, DacPalette& palette) {
    // The index is set once; the DAC moves on by itself after each three bytes, so 768 bytes cover
    // 256 colours.
    port_out(con, Dac::read_index_port, 0);
    for (auto& b : palette) b = port_in(con, Dac::data_port);
}

void set_dac_palette(Console& con, const DacPalette& palette) {
    port_out(con, Dac::write_index_port, 0);
    for (auto b : palette) port_out(con, Dac::data_port, b);
}

// The start address goes in before the retrace, the preset row scan inside
// it, so the adapter picks both up for the same frame.
void set_display_start(Console& con, std::uint16_t p) {
    // The start address counts character cells, not bytes. With 16 scan lines to a row, p = 35
    // gives row 2, so start = 160, and a preset row scan of 3.
    std::uint16_t start = std::uint16_t((p / screen::scan_lines_per_row) * screen::columns);
    // A 16-bit write sends the register number in its low byte and the value in its high byte.
    port_out16(con, Crtc::index_port, std::uint16_t(0x0C | (start & 0xFF00)));
    port_out16(con, Crtc::index_port, std::uint16_t(0x0D | ((start & 0x00FF) << 8)));
    while (!(port_in(con, InputStatus::port) & 8)) {
    }
    port_out16(con, Crtc::index_port, std::uint16_t(0x08 | ((p % screen::scan_lines_per_row) << 8)));
    // Returns only after the retrace has ended, so a following call waits for the next one.
    while (port_in(con, InputStatus::port) & 8) {
    }
}

std::uint8_t* text_screen(Console& con) { return con.machine.text.bytes.data(); }

void port_out(Console& con, std::uint16_t port, std::uint8_t v) { con.machine.out8(port, v); }
void port_out16(Console& con, std::uint16_t port, std::uint16_t v) { con.machine.out16(port, v); }
std::uint8_t port_in(Console& con, std::uint16_t port) { return con.machine.in8(port); }
void disable_interrupts(Console& con) { con.machine.interrupts_enabled = false; }
void enable_interrupts(Console& con) { con.machine.interrupts_enabled = true; }
bool interrupts_enabled(const Console& con) { return con.machine.interrupts_enabled; }
