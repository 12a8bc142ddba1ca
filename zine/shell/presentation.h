#pragma once
// How the magazine's screens look: the pictures copied to the top rows, the
// palette black-out and 64-step fade-in, and the three cursor shapes.
#include "console/console.h"
#include "issue/pictures/screen_image.h"

void copy_screen_image(const ScreenImage& image);
void show_background(const ScreenImage& image);
void blank_palette();
void fade_in();

void hide_cursor();
void show_cursor();
void block_cursor();
