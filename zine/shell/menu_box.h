#pragma once
// The menu box: a framed column of entries with one highlighted, moved with
// the cursor keys, chosen with Enter and left with Esc. The entries form a
// circular, doubly linked ring in the order they were added, so moving past
// either end wraps round. Every entry is taken from the DOS heap and belongs
// to the box until the box is initialised again.
#include <cstdint>
#include <string_view>

#include "console/console.h"

constexpr int menu_label_max = 32;

struct MenuItem {
    MenuItem* prev;
    MenuItem* next;
    std::int16_t x;        // column of the label's first character
    std::int16_t y;        // row of the label
    std::int16_t ordinal;  // 1 for the first entry added
    std::uint8_t length;   // always the box's width
    char label[menu_label_max];

    std::string_view text() const { return {label, length}; }
};

struct MenuBox {
    std::int16_t x = 0, y = 0;  // first entry's first character
    std::int16_t width = 0;     // every label's length
    std::int16_t count = 0;
    MenuItem* first = nullptr;
    MenuItem* current = nullptr;  // the highlighted entry while the box runs
};

// Releases the entries the box held and sets its place and width (at most
// 32, and no further right than column 80). Draws nothing.
void menu_box_init(Console& con, MenuBox& box, std::int16_t x, std::int16_t y, std::int16_t requested_width);
// Appends an entry whose label is padded or cut to the box's width. An entry
// the heap cannot hold is left out.
void menu_box_add(Console& con, MenuBox& box, std::string_view label);
// Frame in the current attribute, every entry in normal colours; the first
// entry becomes current.
void menu_box_draw(Console& con, MenuBox& box);
// Lets the reader choose: the chosen entry's ordinal, or 0 for Esc. The
// cursor ends where it was.
std::int16_t menu_box_run(Console& con, MenuBox& box);
// Highlighted 0x49, normal 0x01; the attribute stays set afterwards.
constexpr std::uint8_t menu_item_normal_attribute = 0x01;
void menu_item_draw(Console& con, const MenuItem& item, bool highlighted);

// The entry a key moves to from `current`; `current` itself for a key that
// moves nothing.
MenuItem* menu_box_step(const MenuBox& box, MenuItem* current, int key_code);
