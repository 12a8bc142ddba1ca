#pragma once
// The adapter's picture: text mode 3 as 720x400 pixels (9-dot cells, 16 scan
// lines a row), computed from the machine's video state alone.
#include <cstdint>

class Machine;

constexpr int scan_width = 720;
constexpr int scan_height = 400;

// Writes 720*400 pixels as 0x00RRGGBB. `frame` sets the blink phases:
// attribute blink every 16 frames (a 32-frame period), the cursor every 8.
void scan_out(const Machine& m, std::uint64_t frame, std::uint32_t* pixels);
