#pragma once
// The short key overlay F1 shows in the window and the terminal. It is the
// frontend's own drawing over the adapter's picture: nothing of it is ever
// written into the machine, so the program and every snapshot or
// screenshot of the adapter stay as they are. Any key hides it again.
#include <cstdint>
#include <optional>

#include "pc/bios_keyboard.h"

struct OverlayCell {
    std::uint8_t code;  // code page 437
    std::uint32_t fg, bg;
};

// The overlay's cell at text column `column`, row `row` (0-based, 80x25),
// or none where the picture shows through.
std::optional<OverlayCell> key_overlay_cell(int column, int row);

// Draws the overlay over a 720x400 picture of 0x00RRGGBB pixels in the
// adapter's built-in font (9-dot cells, 16 lines a row).
void draw_key_overlay(std::uint32_t* pixels);

// What a key does to the overlay: F1 shows it, any key hides it, and either
// way the key goes no further; other keys pass to the program.
struct KeyOverlayState {
    bool shown = false;
    // True when `key` was taken by the overlay (the picture must be redrawn).
    bool take(const KeyStroke& key);
};
