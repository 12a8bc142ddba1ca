#include "zine/shell/menu_screens.h"

#include <string>

#include "console/console.h"
#include "zine/music/music_service.h"
#include "zine/reader/font_bank.h"
#include "zine/reader/viewer.h"
#include "zine/shell/competition.h"
#include "zine/shell/menu_box.h"
#include "zine/shell/presentation.h"
#include "zine/zine_state.h"

namespace {
constexpr int box_x = 43, box_y = 14;
constexpr int requested_box_width = 140;  // the box narrows it to its widest label
constexpr int marquee_row = 23;
constexpr unsigned marquee_step_ms = 12;

// The panel shares rows with the menu box, whose frame starts at column 42.
constexpr std::string_view credit_line = "MoonQuill (c) 1997 Selenite & Grey Owl";
static_assert(credit_line.size() <= 40);

void write_in(int colour, std::string_view text) {
    set_text_colour(colour);
    write_text(text);
}

// Carries out a chosen entry; answers whether the screen is left afterwards.
bool carry_out(const EntryAction& action) {
    switch (action.kind) {
        case EntryAction::open_screen:
            run_menu_screen(*action.screen);
            return false;
        case EntryAction::view_article:
            view_article(ArticleRef{std::string(action.text), std::int16_t(action.number)});
            return false;
        case EntryAction::select_font:
            select_font(std::uint16_t(action.number));
            return false;
        case EntryAction::select_tune:
            music_select_tune(std::string(action.text), std::string(action.title));
            return true;
        case EntryAction::silence:
            music_silence();
            return false;
        case EntryAction::set_volume:
            music_set_volume(action.number);
            return false;
        case EntryAction::toggle_fading:
            zine().fading_flag = zine().fading_flag == 1 ? 0 : 1;
            return false;
        case EntryAction::competition:
            run_competition();
            show_competition_result();
            return false;
        case EntryAction::leave:
            return true;
    }
    return true;
}
}  // namespace

void show_info_panel() {
    move_cursor(1, 15);
    write_in(3, "You have run Moonquill ");
    write_in(11, std::to_string(zine().run_count));
    write_in(3, " times");
    write_line();

    write_in(3, "Music: ");
    write_in(11, zine().current_tune_title);
    write_line();

    write_in(3, "Fading : ");
    write_in(11, zine().fading_flag == 1 ? "on" : "off");
    write_in(9, " / ");
    write_in(3, "Font : ");
    write_in(11, font_name(zine().current_font));
    write_line();

    write_in(3, "Memory free: ");
    write_in(11, std::to_string(zine().free_memory));
    write_in(3, " bytes");
    write_line();

    write_in(3, "MoonQuill Issue #3 08/04/1997");
    write_line();
    write_line();
    write_in(3, credit_line);
    write_line();
}

void run_marquee(std::string_view text, int start_column, int end_column) {
    set_text_colour(9);
    int column = start_column;
    do {
        delay_ms(marquee_step_ms);
        move_cursor(column, marquee_row);
        write_text(text);
        --column;
    } while (column != end_column);
}

void run_menu_screen(const MenuScreen& screen) {
    for (;;) {
        show_background(*screen.background);
        show_info_panel();
        run_marquee(screen.marquee, screen.start_column, screen.end_column);

        MenuBox& menu_box = zine().menu_box;
        menu_box_init(menu_box, box_x, box_y, requested_box_width);
        for (const MenuEntry& entry : screen.entries) menu_box_add(menu_box, entry.label);
        int choice = menu_box_run(menu_box);
        move_cursor(1, 24);
        clear_to_line_end();

        if (choice < 1 || choice > int(screen.entries.size())) return;
        if (carry_out(screen.entries[std::size_t(choice - 1)].action)) return;
    }
}

void run_main_menu() { run_menu_screen(main_screen); }
