/*
 * Keeps a menu's entries in a ring on the DOS heap, draws them in a frame and lets the reader move
 * through them until one is chosen. The calls go in order: menu_box_init frees the old ring and
 * fixes place and width, menu_box_add appends entries, and menu_box_run draws the box and reads
 * keys. The first entry's prev is the last entry, which gives appending, End and wrapping round
 * without a search. Pointers to entries are good only until the next menu_box_init.
 */
#include "zine/shell/menu_box.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "console/console.h"
#include "console/memory.h"

namespace {
constexpr std::uint8_t normal_attribute = menu_item_normal_attribute;  // blue on black
constexpr std::uint8_t highlight_attribute = 0x49;                     // light blue on red

void release_entries(Console& con, MenuBox& box) {
    if (!box.first) return;
    MenuItem* item = box.first;
    // With a single entry, prev is the entry itself, so its own next is cleared and the walk still
    // stops after one step.
    box.first->prev->next = nullptr;  // open the ring so the walk ends
    while (item) {
        MenuItem* next = item->next;
        // The entry was built by placement new in memory from dos_alloc, so it is destroyed by
        // hand and its memory goes back through dos_free; delete must not be used on it.
        item->~MenuItem();
        dos_free(con, item);
        item = next;
    }
    box.first = nullptr;
    box.current = nullptr;
}

void write_repeated(Console& con, const char* glyph, int times) {
    for (int i = 0; i < times; ++i) write_text(con, glyph);
}
}  // namespace

void menu_box_init(Console& con, MenuBox& box, std::int16_t x, std::int16_t y, std::int16_t requested_width) {
    release_entries(con, box);
    box.x = x;
    box.y = y;
    std::int16_t width = requested_width > menu_label_max ? std::int16_t(menu_label_max) : requested_width;
    // Keeps the frame's right side within column 80. At x 60 a width of 32 would reach 92, so it
    // becomes 20: labels fill columns 60 to 79 and the frame stands at 80.
    if (x + width > 80) width = std::int16_t(80 - x);
    box.width = width;
    box.count = 0;
}

void menu_box_add(Console& con, MenuBox& box, std::string_view label) {
    label = label.substr(0, menu_label_max);
    void* memory = dos_alloc(con, sizeof(MenuItem));
    // Returns before the count is raised, so a failed entry leaves no empty row in the frame.
    if (!memory) return;
    ++box.count;

    auto* item = new (memory) MenuItem{};
    item->x = box.x;
    item->y = std::int16_t(box.y + box.count - 1);
    item->ordinal = box.count;
    item->length = std::uint8_t(std::max<std::int16_t>(box.width, 0));
    // The blanks pad a short label to the box's width. No terminating zero is stored; text() goes
    // by the length alone.
    std::memset(item->label, ' ', sizeof item->label);
    std::memcpy(item->label, label.data(), std::min<std::size_t>(label.size(), item->length));

    if (!box.first) {
        item->prev = item->next = item;
        box.first = item;
    } else {
        item->prev = box.first->prev;
        item->next = box.first;
        box.first->prev->next = item;
        box.first->prev = item;
    }
}

void menu_item_draw(Console& con, const MenuItem& item, bool highlighted) {
    set_text_attribute(con, highlighted ? highlight_attribute : normal_attribute);
    move_cursor(con, item.x, item.y);
    write_text(con, item.text());
}

void menu_box_draw(Console& con, MenuBox& box) {
    move_cursor(con, box.x - 1, box.y - 1);
    write_text(con, "\xDA");
    write_repeated(con, "\xC4", box.width);
    write_text(con, "\xBF");
    // With x 43, y 14, width 32 and 5 entries the sides run down columns 42 and 75 on rows 14 to
    // 18, between frame lines on rows 13 and 19.
    for (int row = box.y; row < box.y + box.count; ++row) {
        move_cursor(con, box.x - 1, row);
        write_text(con, "\xB3");
        move_cursor(con, box.x + box.width, row);
        write_text(con, "\xB3");
    }
    move_cursor(con, box.x - 1, box.y + box.count);
    write_text(con, "\xC0");
    write_repeated(con, "\xC4", box.width);
    write_text(con, "\xD9");

    box.current = box.first;
    if (!box.current) return;
    // The walk uses current itself and ends back at the first entry, which is thereby the one
    // highlighted first.
    do {
        menu_item_draw(con, *box.current, false);
        box.current = box.current->next;
    } while (box.current != box.first);
}

// Cursor keys arrive with their scan code in the high byte, so 0x48 is matched as 0x4800 and
// cannot be confused with a character code. The current entry must not be null.
MenuItem* menu_box_step(const MenuBox& box, MenuItem* current, int key_code) {
    switch (key_code) {
        case key::up << 8:
        case key::left << 8:
            return current->prev;
        case key::down << 8:
        case key::right << 8:
            return current->next;
        case key::home << 8:
            return box.first;
        case key::end << 8:
            return box.first->prev;
        default:
            return current;
    }
}

std::int16_t menu_box_run(Console& con, MenuBox& box) {
    int column = cursor_x(con), row = cursor_y(con);
    menu_box_draw(con, box);
    std::int16_t result = 0;
    if (box.current) {
        for (;;) {
            menu_item_draw(con, *box.current, true);
            int code = read_key_code(con);
            // The highlight is taken off before the key is looked at, so every way out of the loop
            // leaves all entries in normal colours.
            menu_item_draw(con, *box.current, false);
            if (code == key::esc) break;
            if (code == key::enter) {
                result = box.current->ordinal;
                break;
            }
            box.current = menu_box_step(box, box.current, code);
        }
    }
    move_cursor(con, column, row);
    return result;
}
