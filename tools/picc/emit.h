#pragma once
// What picc writes: the C++ source that puts the pictures into the program,
// and ANSI art files (.ans) for looking at them in any ANSI viewer.
#include <string>
#include <vector>

#include "tools/picc/picture.h"

// Defines each picture as the ScreenImage that screen_images.h declares.
std::string generate_cpp(const std::vector<Picture>& pictures);

// The picture as code page 437 bytes with colour escape sequences, row by row.
std::string generate_ans(const Picture& picture);
