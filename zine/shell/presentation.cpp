#include "zine/shell/presentation.h"

#include <cstring>

#include "zine/zine_state.h"

void copy_screen_image(const ScreenImage& image) {
    std::memcpy(text_screen(), image.bytes, std::size_t(image.rows) * 160);
}

void show_background(const ScreenImage& image) {
    clear_screen();
    if (zine().fading_flag == 1) blank_palette();
    copy_screen_image(image);
    hide_cursor();
    if (zine().fading_flag == 1) fade_in();
}

void blank_palette() {
    ZineState& z = zine();
    read_dac_palette(z.working_palette);
    z.saved_palette = z.working_palette;
    z.working_palette.fill(0);
    set_dac_palette(z.working_palette);
}

// Every component climbs one step a frame towards the saved palette and is
// never lowered, so a component of value v arrives after v of the 64 steps.
void fade_in() {
    ZineState& z = zine();
    for (int step = 0; step < 64; ++step) {
        for (std::size_t i = 0; i < z.working_palette.size(); ++i)
            if (z.working_palette[i] < z.saved_palette[i]) ++z.working_palette[i];
        wait_vertical_retrace();
        set_dac_palette(z.working_palette);
    }
}

void hide_cursor() { set_cursor_shape(0x20, 0x20); }
void show_cursor() { set_cursor_shape(6, 7); }
void block_cursor() { set_cursor_shape(0, 7); }
