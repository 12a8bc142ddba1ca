#pragma once
// Text console services of both programs, over the emulated PC. Positions
// are 1-based (column 1-80, row 1-25). Strings are code page 437 bytes.
//
// Every service takes the Console the program runs on: the machine behind
// it and the variables a DOS program's runtime library keeps in the
// program's own data segment (the current attribute, the second half of an
// extended key, how a refused memory request is answered, the routine to run
// before a stop). The program's entry is handed one and passes it down to
// whatever needs the screen, the keyboard, the files or the ports.
#include <array>
#include <cstdint>
#include <string_view>

class Machine;
class AudioOutput;

using DacPalette = std::array<std::uint8_t, 768>;

// A routine the program registers to run once before a stop or a runtime
// error ends it, with the data it needs.
struct SafeStop {
    void (*routine)(void* user) = nullptr;
    void* user = nullptr;
};

struct Console {
    explicit Console(Machine& m, AudioOutput* sound = nullptr) : machine(m), audio(sound) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Machine& machine;
    AudioOutput* audio;  // where the sound kit plays, or none
    std::uint8_t text_attribute = 0x07;
    int pending_scan = -1;              // second half of an extended key, or -1
    bool report_heap_refusals = false;  // false: a refused request ends the program
    SafeStop safe_stop;
};

// Takes the current attribute from the cell under the cursor, bit 7 cleared.
void console_init(Console& con);

void clear_screen(Console& con);
void clear_to_line_end(Console& con);
void move_cursor(Console& con, int x, int y);
int cursor_x(const Console& con);
int cursor_y(const Console& con);

std::uint8_t text_attribute(const Console& con);
void set_text_attribute(Console& con, std::uint8_t a);
void set_text_colour(Console& con, int k);
void set_text_background(Console& con, int k);
void set_high_intensity(Console& con);
void set_low_intensity(Console& con);

void write_text(Console& con, std::string_view s);
void write_line(Console& con, std::string_view s = {});

int read_key(Console& con);
bool key_pressed(Console& con);
int read_key_code(Console& con);

void delay_ms(Console& con, unsigned n);
// Work that runs long without waiting (a search through a large file) calls
// this as it goes, so that a stop request still ends it promptly.
void check_stop_request(Console& con);
void speaker_tone(Console& con, unsigned hz);
void speaker_off(Console& con);

void set_video_mode(Console& con, int mode);
void set_cursor_shape(Console& con, std::uint8_t start, std::uint8_t end);
void load_user_font(Console& con, const std::uint8_t* glyphs, int height, int count, int first);
void wait_vertical_retrace(Console& con);
void read_dac_palette(Console& con, DacPalette& palette);
void set_dac_palette(Console& con, const DacPalette& palette);
void set_display_start(Console& con, std::uint16_t pixel_line);
std::uint8_t* text_screen(Console& con);

// Port and interrupt-flag access for the register-level code of the programs.
void port_out(Console& con, std::uint16_t port, std::uint8_t v);
void port_out16(Console& con, std::uint16_t port, std::uint16_t v);
std::uint8_t port_in(Console& con, std::uint16_t port);
void disable_interrupts(Console& con);
void enable_interrupts(Console& con);
bool interrupts_enabled(const Console& con);

// Scan codes and character codes the programs use.
namespace key {
constexpr int home = 0x47, up = 0x48, page_up = 0x49, left = 0x4B, right = 0x4D, end = 0x4F, down = 0x50,
              page_down = 0x51, insert = 0x52, del = 0x53;
constexpr int backspace = 8, tab = 9, enter = 13, esc = 27;
}  // namespace key
