#pragma once
// A boxed list of up to eight entries, centred on the screen, that the user
// moves through with Up and Down and leaves with Enter or Esc.
#include <array>
#include <cstdint>

#include "console/console.h"

struct ChoiceList {
    const char* title;
    std::uint16_t current;               // index of the highlighted entry, from 0
    std::array<const char*, 8> entries;  // the entries are the slots before the first empty (null) one
};

int choice_list_entry_count(const ChoiceList& list);

// Where a list's box lands: first and last column and row.
struct ChoiceBox {
    int x1, y1, x2, y2;
};
ChoiceBox choice_list_box(const ChoiceList& list);

void draw_choice_list(Console& con, const ChoiceList& list);
// Runs the list until Enter (answers true: chosen) or Esc (answers false,
// and the index goes back to what it was when the list opened).
[[nodiscard]] bool run_choice_list(Console& con, ChoiceList& list);
