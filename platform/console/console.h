#pragma once
// Text console services of both programs, over the emulated PC. Positions
// are 1-based (column 1-80, row 1-25). Strings are code page 437 bytes.
#include <array>
#include <cstdint>
#include <string_view>

using DacPalette = std::array<std::uint8_t, 768>;

// Takes the current attribute from the cell under the cursor, bit 7 cleared.
void console_init();

void clear_screen();
void clear_to_line_end();
void move_cursor(int x, int y);
int cursor_x();
int cursor_y();

std::uint8_t text_attribute();
void set_text_attribute(std::uint8_t a);
void set_text_colour(int k);
void set_text_background(int k);
void set_high_intensity();
void set_low_intensity();

void write_text(std::string_view s);
void write_line(std::string_view s = {});

int read_key();
bool key_pressed();
int read_key_code();

void delay_ms(unsigned n);
// Work that runs long without waiting (a search through a large file) calls
// this as it goes, so that a stop request still ends it promptly.
void check_stop_request();
void speaker_tone(unsigned hz);
void speaker_off();

void set_video_mode(int mode);
void set_cursor_shape(std::uint8_t start, std::uint8_t end);
void load_user_font(const std::uint8_t* glyphs, int height, int count, int first);
void wait_vertical_retrace();
void read_dac_palette(DacPalette& palette);
void set_dac_palette(const DacPalette& palette);
void set_display_start(std::uint16_t pixel_line);
std::uint8_t* text_screen();

// Port and interrupt-flag access for the register-level code of the programs.
void port_out(std::uint16_t port, std::uint8_t v);
void port_out16(std::uint16_t port, std::uint16_t v);
std::uint8_t port_in(std::uint16_t port);
void disable_interrupts();
void enable_interrupts();

// Scan codes and character codes the programs use.
namespace key {
constexpr int home = 0x47, up = 0x48, page_up = 0x49, left = 0x4B, right = 0x4D, end = 0x4F, down = 0x50,
              page_down = 0x51, insert = 0x52, del = 0x53;
constexpr int backspace = 8, tab = 9, enter = 13, esc = 27;
}  // namespace key
