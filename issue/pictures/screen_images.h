#pragma once
// The four screen pictures of the program, compiled at build time by picc
// from the .pic sources beside this header.
#include "issue/pictures/screen_image.h"

extern const ScreenImage main_background;         // 23 rows
extern const ScreenImage articles_background;     // 23 rows
extern const ScreenImage competition_background;  // 20 rows
extern const ScreenImage end_screen;              // 11 rows
