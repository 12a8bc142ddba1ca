#include "zine/shell/presentation.h"

#include <cstring>

#include "pc/screen_geometry.h"

void copy_screen_image(Console& con, const ScreenImage& image) {
    std::memcpy(text_screen(con), image.bytes, std::size_t(image.rows) * screen::row_bytes);
}

void show_background(Console& con, Palettes& p, std::uint16_t fading_flag, const ScreenImage& image) {
    clear_screen(con);
    if (fading_flag == 1) blank_palette(con, p);
    copy_screen_image(con, image);
    hide_cursor(con);
    if (fading_flag == 1) fade_in(con, p);
}

void blank_palette(Console& con, Palettes& p) {
    read_dac_palette(con, p.working);
    p.saved = p.working;
    p.working.fill(0);
    set_dac_palette(con, p.working);
}

// Every component climbs one step a frame towards the saved palette and is
// never lowered, so a component of value v arrives after v of the 64 steps.
void fade_in(Console& con, Palettes& p) {
    for (int step = 0; step < 64; ++step) {
        for (std::size_t i = 0; i < p.working.size(); ++i)
            if (p.working[i] < p.saved[i]) ++p.working[i];
        wait_vertical_retrace(con);
        set_dac_palette(con, p.working);
    }
}

void hide_cursor(Console& con) { set_cursor_shape(con, 0x20, 0x20); }
void show_cursor(Console& con) { set_cursor_shape(con, 6, 7); }
void block_cursor(Console& con) { set_cursor_shape(con, 0, 7); }
