#pragma once
// The magazine's menu screens: constant tables of what each screen shows and
// what its entries do, interpreted by one loop. A screen opens another by
// running it and gets control back when that one leaves, so the nesting is
// only ever as deep as the tree of screens.
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "issue/pictures/screen_image.h"
#include "zine/shell/zine_state.h"

struct MenuScreen;

struct EntryAction {
    enum Kind : std::uint8_t {
        open_screen,
        view_article,
        select_font,
        select_tune,
        silence,
        set_volume,
        toggle_fading,
        competition,
        leave,
    } kind = leave;
    const MenuScreen* screen = nullptr;  // open_screen
    std::string_view text;               // view_article: marker line; select_tune: file name
    std::string_view title;              // select_tune
    int number = 0;                      // view_article: line count; select_font: font; set_volume: volume
};

struct MenuEntry {
    std::string_view label;
    EntryAction action;
};

struct MenuScreen {
    std::string_view marquee;
    int start_column;  // first column the marquee text is written at
    int end_column;    // the marquee stops after its write at end_column + 1
    const ScreenImage* background;
    std::span<const MenuEntry> entries;  // entry k gets ordinal k
};

extern const MenuScreen main_screen;

// Shows the screen and carries out the reader's choices until one of them,
// or Esc, leaves it.
void run_menu_screen(Console& con, ZineState& z, const MenuScreen& screen);
// The magazine's state on rows 15-21 from column 1; the cursor ends at
// column 1 of row 22.
void show_info_panel(Console& con, const ZineState& z);
// Slides `text` leftwards along row 23, one column every 12 ms, from
// start_column until it has been written at end_column + 1.
void run_marquee(Console& con, std::string_view text, int start_column, int end_column);
// The name the panel shows for a font number.
std::string_view font_name(int font);

// The main screen, until the reader leaves the magazine with Esc.
void run_main_menu(Console& con, ZineState& z);
