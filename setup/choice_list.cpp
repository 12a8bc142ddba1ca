/*
 * Measures, draws and runs a boxed menu. The box is worked out afresh from the title and entries
 * at each drawing, and the key loop redraws the whole list before it waits for a key, so a changed
 * index shows on the next turn.
 */
#include "setup/choice_list.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "setup/screen_drawing.h"

namespace {
int text_length(const char* s) { return int(std::strlen(s)); }

// Inside a box of width w starting at column x, a text of `length`
// characters starts here.
int centred(int x, int w, int length) { return x + (w - length) / 2; }
}  // namespace

int choice_list_entry_count(const ChoiceList& list) {
    int n = 0;
    while (n < int(list.entries.size()) && list.entries[std::size_t(n)]) ++n;
    return n;
}

ChoiceBox choice_list_box(const ChoiceList& list) {
    int n = choice_list_entry_count(list);
    int longest = text_length(list.title);
    for (int i = 0; i < n; ++i) longest = std::max(longest, text_length(list.entries[std::size_t(i)]));
    // Three columns go on each side of the longest text, border included. The title " Main Menu "
    // (11) and the entry "Select Hardware" (15) give w = 21 and, with two entries, h = 4, placed
    // at x = 29, y = 10.
    int w = longest + 6, h = n + 2;
    int x = (80 - w) / 2, y = (25 - h) / 2;
    return {x, y, x + w - 1, y + h - 1};
}

void draw_choice_list(Console& con, const ChoiceList& list) {
    ChoiceBox b = choice_list_box(list);
    int w = b.x2 - b.x1 + 1;
    draw_frame(con, b.x1, b.y1, b.x2, b.y2, single_frame, setup_colour::box);
    write_at(con, centred(b.x1, w, text_length(list.title)), b.y1, list.title, setup_colour::box);
    int n = choice_list_entry_count(list);
    for (int i = 0; i < n; ++i) {
        const char* entry = list.entries[std::size_t(i)];
        int y = b.y1 + 1 + i;
        std::uint8_t attribute = setup_colour::box;
        if (i == list.current) {
            attribute = setup_colour::highlight;
            // The bar spans the full inside width, so it is filled before the shorter text is
            // written over its middle.
            fill_rect(con, b.x1 + 1, y, b.x2 - 1, y, ' ', attribute);
        }
        write_at(con, centred(b.x1, w, text_length(entry)), y, entry, attribute);
    }
}

bool run_choice_list(Console& con, ChoiceList& list) {
    const std::uint16_t opened_at = list.current;
    for (;;) {
        // Drawing at the start of the retrace keeps the bar from tearing.
        wait_vertical_retrace(con);
        draw_choice_list(con, list);
        int k = read_key_code(con);
        if (k == key::up * 256) {
            if (list.current > 0) --list.current;
        } else if (k == key::down * 256) {
            // Testing against 7 first keeps the index of the next slot within the array; a null
            // slot stops the bar earlier.
            if (list.current < 7 && list.entries[list.current + 1u]) ++list.current;
        } else if (k == key::enter) {
            return true;
        } else if (k == key::esc) {
            list.current = opened_at;
            return false;
        }
    }
}
