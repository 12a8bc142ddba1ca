#pragma once
// How the magazine's screens look: the pictures copied to the top rows, the
// palette black-out and 64-step fade-in, and the three cursor shapes.
#include <cstdint>

#include "console/console.h"
#include "issue/pictures/screen_image.h"

// The palette a fade starts from (read from the DAC and blacked out) and the
// one it climbs back to.
struct Palettes {
    DacPalette working{};
    DacPalette saved{};
};

void copy_screen_image(Console& con, const ScreenImage& image);
// Fades only when `fading_flag` is 1.
void show_background(Console& con, Palettes& p, std::uint16_t fading_flag, const ScreenImage& image);
void blank_palette(Console& con, Palettes& p);
void fade_in(Console& con, Palettes& p);

void hide_cursor(Console& con);
void show_cursor(Console& con);
void block_cursor(Console& con);
