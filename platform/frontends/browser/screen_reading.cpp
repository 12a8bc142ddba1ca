/*
 * Finds a framed menu and an input field in a grid of character cells, going only by codes and
 * attributes. The menu is looked for first, because its frame then rules out a field at a cursor
 * standing inside it. Nothing is kept between calls, and a reading that fails any test comes back
 * with `found` false.
 */
#include "frontends/browser/screen_reading.h"

#include <algorithm>

namespace {
constexpr int columns = 80, rows = 25;

bool is_one_of(std::uint8_t c, std::initializer_list<std::uint8_t> set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}
// Box-drawing corners and edges of code page 437, single and double.
bool top_left(std::uint8_t c) { return is_one_of(c, {0xDA, 0xC9, 0xD5, 0xD6}); }
bool top_right(std::uint8_t c) { return is_one_of(c, {0xBF, 0xBB, 0xB8, 0xB7}); }
bool bottom_left(std::uint8_t c) { return is_one_of(c, {0xC0, 0xC8, 0xD4, 0xD3}); }
bool bottom_right(std::uint8_t c) { return is_one_of(c, {0xD9, 0xBC, 0xBE, 0xBD}); }
bool vertical(std::uint8_t c) { return c == 0xB3 || c == 0xBA; }
// The range runs from the lowest to the highest code tested above, so it takes in every corner and
// vertical edge as well as the joints between them.
bool box_drawing(std::uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

struct Screen {
    const ScreenCell* cells;
    const ScreenCell& at(int x, int y) const { return cells[y * columns + x]; }
};

// Bit 7 is masked off, so 0x1F and 0x9F both give background 1.
int background(std::uint8_t attribute) { return attribute >> 4 & 7; }

// The box whose top-left corner is at (x1, y1), if it is a menu: every row
// inside in one colour across, and exactly one of them (the bar) on a
// background other than the frame's.
MenuReading menu_at(const Screen& s, int x1, int y1) {
    // Starting two columns on leaves at least one column inside. Any other code is passed over, so
    // a title in the top edge does no harm.
    int x2 = x1 + 2;
    while (x2 < columns && !top_right(s.at(x2, y1).code)) ++x2;
    int y2 = y1 + 1;
    while (y2 < rows && vertical(s.at(x1, y2).code)) ++y2;
    if (x2 >= columns || y2 >= rows || y2 < y1 + 2 || !bottom_left(s.at(x1, y2).code) ||
        !bottom_right(s.at(x2, y2).code))
        return {};
    int bar = -1;
    for (int y = y1 + 1; y < y2; ++y) {
        if (!vertical(s.at(x2, y).code)) return {};
        const std::uint8_t a = s.at(x1 + 1, y).attribute;
        for (int x = x1 + 1; x < x2; ++x)
            if (s.at(x, y).attribute != a) return {};
        // The left edge of the same row serves as the frame's colour; a second row that differs
        // from it means this is no menu.
        if (background(a) == background(s.at(x1, y).attribute)) continue;
        if (bar >= 0) return {};
        bar = y;
    }
    if (bar < 0) return {};
    return {true, y1 + 1, y2 - y1 - 1, x1 + 1, x2 - 1, bar};
}

MenuReading find_menu(const Screen& s) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns - 2; ++x)
            if (top_left(s.at(x, y).code))
                if (MenuReading m = menu_at(s, x, y); m.found) return m;
    return {};
}

// The field the cursor stands in, or stands just after when it is full.
FieldReading find_field(const Screen& s, int cx, int cy, const MenuReading& menu) {
    // Column 80 is let through because the cell before it may end a full field.
    if (cy < 0 || cy >= rows || cx < 0 || cx > columns) return {};
    if (menu.found && cy >= menu.first_row - 1 && cy <= menu.first_row + menu.rows && cx >= menu.left - 1 &&
        cx <= menu.right + 1)
        return {};
    for (int at : {cx, cx - 1}) {
        if (at < 0 || at >= columns) continue;
        const std::uint8_t a = s.at(at, cy).attribute;
        if (background(a) == 0) continue;
        int first = at, last = at;
        while (first > 0 && s.at(first - 1, cy).attribute == a) --first;
        while (last < columns - 1 && s.at(last + 1, cy).attribute == a) ++last;
        if (at == cx - 1 && last != at) continue;  // after a full field only
        // A change of foreground alone does not count as an edge; the background has to differ on
        // both sides, or the screen has to end there.
        const bool set_apart = (first == 0 || background(s.at(first - 1, cy).attribute) != background(a)) &&
                               (last == columns - 1 || background(s.at(last + 1, cy).attribute) != background(a));
        bool drawing = false;
        for (int x = first; x <= last; ++x) drawing = drawing || box_drawing(s.at(x, cy).code);
        if (!set_apart || drawing || last - first + 1 < 2) continue;
        // For a full field in columns 10 to 19 with the cursor at 20, this gives first 10, length
        // 10 and caret 20.
        return {true, cy, first, last - first + 1, cx};
    }
    return {};
}
}  // namespace

ScreenReading read_screen(const ScreenCell* cells, int cursor_column, int cursor_row) {
    const Screen s{cells};
    ScreenReading r;
    r.menu = find_menu(s);
    r.field = find_field(s, cursor_column, cursor_row, r.menu);
    return r;
}
