#include "console/console.h"

#include "pc/machine.h"

namespace {
ProgramMemory& program() { return pc().program; }
constexpr int screen_rows = 25;

std::uint8_t* cell(int col0, int row0) { return &pc().text.bytes[std::size_t((row0 * text_columns + col0) * 2)]; }

void scroll_up() {
    auto& bytes = pc().text.bytes;
    std::copy(bytes.begin() + text_columns * 2, bytes.begin() + text_columns * 2 * screen_rows, bytes.begin());
    for (int c = 0; c < text_columns; ++c) {
        cell(c, screen_rows - 1)[0] = ' ';
        cell(c, screen_rows - 1)[1] = program().text_attribute;
    }
}
}  // namespace

void console_init() {
    const auto& v = pc().bios_video;
    program().text_attribute = cell(v.cursor_column, v.cursor_row)[1] & 0x7F;
    program().pending_scan = -1;
}

void clear_screen() {
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < text_columns; ++c) {
            cell(c, r)[0] = ' ';
            cell(c, r)[1] = program().text_attribute;
        }
    pc().bios_set_cursor_position(0, 0);
}

void clear_to_line_end() {
    const auto& v = pc().bios_video;
    for (int c = v.cursor_column; c < text_columns; ++c) {
        cell(c, v.cursor_row)[0] = ' ';
        cell(c, v.cursor_row)[1] = program().text_attribute;
    }
}

void move_cursor(int x, int y) {
    if (x < 1 || x > text_columns || y < 1 || y > screen_rows) return;
    pc().bios_set_cursor_position(x - 1, y - 1);
}

int cursor_x() { return pc().bios_video.cursor_column + 1; }
int cursor_y() { return pc().bios_video.cursor_row + 1; }

std::uint8_t text_attribute() { return program().text_attribute; }
void set_text_attribute(std::uint8_t a) { program().text_attribute = a; }
void set_text_colour(int k) {
    program().text_attribute = std::uint8_t((program().text_attribute & 0x70) | (k & 0x0F) | (k >= 16 ? 0x80 : 0));
}
void set_text_background(int k) {
    program().text_attribute = std::uint8_t((program().text_attribute & 0x8F) | ((k & 7) << 4));
}
void set_high_intensity() { program().text_attribute |= 0x08; }
void set_low_intensity() { program().text_attribute &= std::uint8_t(~0x08); }

void write_text(std::string_view s) {
    int col = pc().bios_video.cursor_column, row = pc().bios_video.cursor_row;
    auto next_row = [&] {
        if (++row >= screen_rows) {
            row = screen_rows - 1;
            scroll_up();
        }
    };
    for (unsigned char ch : s) {
        if (ch == 13) {
            col = 0;
        } else if (ch == 10) {
            next_row();
        } else {
            cell(col, row)[0] = ch;
            cell(col, row)[1] = program().text_attribute;
            if (++col >= text_columns) {
                col = 0;
                next_row();
            }
        }
    }
    pc().bios_set_cursor_position(col, row);
}

void write_line(std::string_view s) {
    write_text(s);
    write_text("\r\n");
}

int read_key() {
    if (program().pending_scan >= 0) {
        int scan = program().pending_scan;
        program().pending_scan = -1;
        return scan;
    }
    KeyStroke k = pc().bios_read_key();
    if (k.ascii == 0) program().pending_scan = k.scan;
    return k.ascii;
}

bool key_pressed() { return program().pending_scan >= 0 || pc().bios_key_ready(); }

int read_key_code() {
    int c = read_key();
    return c != 0 ? c : read_key() * 256;
}

void check_stop_request() { pc().poll_stop(); }

void delay_ms(unsigned n) { pc().wait_ns(std::uint64_t(n) * 1000000ull); }

void speaker_tone(unsigned hz) {
    if (hz < 19) hz = 19;
    unsigned count = unsigned(Pit::input_hz / hz);
    port_out(0x43, 0xB6);
    port_out(0x42, std::uint8_t(count & 0xFF));
    port_out(0x42, std::uint8_t(count >> 8));
    port_out(0x61, port_in(0x61) | 3);
}

void speaker_off() { port_out(0x61, port_in(0x61) & 0xFC); }

void set_video_mode(int mode) {
    if (mode != 3) return;  // the only mode either program uses
    pc().bios_set_mode3();
}

void set_cursor_shape(std::uint8_t start, std::uint8_t end) { pc().bios_set_cursor_type(start, end); }

void load_user_font(const std::uint8_t* glyphs, int height, int count, int first) {
    pc().bios_load_user_font(glyphs, height, count, first);
}

void wait_vertical_retrace() {
    while (port_in(0x3DA) & 8) {
    }
    while (!(port_in(0x3DA) & 8)) {
    }
}

void read_dac_palette(DacPalette& palette) {
    port_out(0x3C7, 0);
    for (auto& b : palette) b = port_in(0x3C9);
}

void set_dac_palette(const DacPalette& palette) {
    port_out(0x3C8, 0);
    for (auto b : palette) port_out(0x3C9, b);
}

// The start address goes in before the retrace, the preset row scan inside
// it, so the adapter picks both up for the same frame.
void set_display_start(std::uint16_t p) {
    std::uint16_t start = std::uint16_t((p / 16) * 80);
    port_out16(0x3D4, std::uint16_t(0x0C | (start & 0xFF00)));
    port_out16(0x3D4, std::uint16_t(0x0D | ((start & 0x00FF) << 8)));
    while (!(port_in(0x3DA) & 8)) {
    }
    port_out16(0x3D4, std::uint16_t(0x08 | ((p % 16) << 8)));
    while (port_in(0x3DA) & 8) {
    }
}

std::uint8_t* text_screen() { return pc().text.bytes.data(); }

void port_out(std::uint16_t port, std::uint8_t v) { pc().out8(port, v); }
void port_out16(std::uint16_t port, std::uint16_t v) { pc().out16(port, v); }
std::uint8_t port_in(std::uint16_t port) { return pc().in8(port); }
void disable_interrupts() { pc().interrupts_enabled = false; }
void enable_interrupts() { pc().interrupts_enabled = true; }
