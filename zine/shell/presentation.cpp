#include "zine/shell/presentation.h"

#include <cstring>

#include "zine/shell/issue_state.h"

DacPalette working_palette{};
DacPalette saved_palette{};

void copy_screen_image(const ScreenImage& image) {
    std::memcpy(text_screen(), image.bytes, std::size_t(image.rows) * 160);
}

void show_background(const ScreenImage& image) {
    clear_screen();
    if (fading_flag == 1) blank_palette();
    copy_screen_image(image);
    hide_cursor();
    if (fading_flag == 1) fade_in();
}

void blank_palette() {
    read_dac_palette(working_palette);
    saved_palette = working_palette;
    working_palette.fill(0);
    set_dac_palette(working_palette);
}

// Every component climbs one step a frame towards the saved palette and is
// never lowered, so a component of value v arrives after v of the 64 steps.
void fade_in() {
    for (int step = 0; step < 64; ++step) {
        for (std::size_t i = 0; i < working_palette.size(); ++i)
            if (working_palette[i] < saved_palette[i]) ++working_palette[i];
        wait_vertical_retrace();
        set_dac_palette(working_palette);
    }
}

void hide_cursor() { set_cursor_shape(0x20, 0x20); }
void show_cursor() { set_cursor_shape(6, 7); }
void block_cursor() { set_cursor_shape(0, 7); }
