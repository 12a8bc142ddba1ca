/*
 * Runs the magazine's menus from tables: one loop draws a screen, takes a choice and hands its
 * action to carry_out, whose answer decides whether the screen is left. An action that opens a
 * screen calls the same loop again, so the nesting of calls is the reader's path and a return
 * leads back to the screen before. All levels share the state in ZineState, including a single
 * menu box, and so each level draws and fills everything afresh on every round.
 */
#include "zine/shell/menu_screens.h"

#include <string>

#include "console/console.h"
#include "zine/music/music_service.h"
#include "zine/reader/font_bank.h"
#include "zine/reader/viewer.h"
#include "zine/shell/competition.h"
#include "zine/shell/menu_box.h"
#include "zine/shell/presentation.h"

namespace {
constexpr int box_x = 43, box_y = 14;
// menu_box_init cuts 140 to menu_label_max, 32. From column 43 the labels end at 74 and the
// frame's right side stands at 75.
constexpr int requested_box_width = 140;  // the box narrows it to its widest label
constexpr int marquee_row = 23;
constexpr unsigned marquee_step_ms = 12;

// The panel shares rows with the menu box, whose frame starts at column 42.
constexpr std::string_view credit_line = "MoonQuill (c) 1997 Selenite & Grey Owl";
// Forty cells end at column 40 and keep column 41 clear before the frame.
static_assert(credit_line.size() <= 40);

void write_in(Console& con, int colour, std::string_view text) {
    set_text_colour(con, colour);
    write_text(con, text);
}

// Carries out a chosen entry; answers whether the screen is left afterwards.
bool carry_out(Console& con, ZineState& z, const EntryAction& action) {
    switch (action.kind) {
        case EntryAction::open_screen:
            run_menu_screen(con, z, *action.screen);
            return false;
        case EntryAction::view_article:
            view_article(con, z.reader, ArticleRef{std::string(action.text), std::int16_t(action.number)});
            return false;
        case EntryAction::select_font:
            select_font(con, z.reader, std::uint16_t(action.number));
            return false;
        case EntryAction::select_tune:
            music_select_tune(con, z.music, std::string(action.text), std::string(action.title));
            // Choosing a tune also closes the tune's screen; the screen that opened it is then
            // redrawn with the new title in its panel.
            return true;
        case EntryAction::silence:
            music_silence(z.music);
            return false;
        case EntryAction::set_volume:
            music_set_volume(z.music, action.number);
            return false;
        case EntryAction::toggle_fading:
            // Any value but 1 counts as off, so a flag of 0 or 5 becomes 1, and 1 becomes 0.
            z.shell.fading_flag = z.shell.fading_flag == 1 ? 0 : 1;
            return false;
        case EntryAction::competition:
            run_competition(con, z.shell.competition, z.shell.insert_mode);
            show_competition_result(con, z.shell.competition);
            return false;
        case EntryAction::leave:
            return true;
    }
    return true;
}
}  // namespace

// Writes downwards from row 15 at the left edge and relies on the background having been drawn
// first. Each value is read anew, so a changed font or fading setting shows on the next round.
void show_info_panel(Console& con, const ZineState& z) {
    move_cursor(con, 1, 15);
    write_in(con, 3, "You have run Moonquill ");
    write_in(con, 11, std::to_string(z.shell.run_count));
    write_in(con, 3, " times");
    write_line(con);

    write_in(con, 3, "Music: ");
    write_in(con, 11, z.music.current_tune_title);
    write_line(con);

    write_in(con, 3, "Fading : ");
    write_in(con, 11, z.shell.fading_flag == 1 ? "on" : "off");
    write_in(con, 9, " / ");
    write_in(con, 3, "Font : ");
    write_in(con, 11, font_name(z.reader.current_font));
    write_line(con);

    write_in(con, 3, "Memory free: ");
    write_in(con, 11, std::to_string(z.shell.free_memory));
    write_in(con, 3, " bytes");
    write_line(con);

    write_in(con, 3, "MoonQuill Issue #3 08/04/1997");
    write_line(con);
    write_line(con);
    write_in(con, 3, credit_line);
    write_line(con);
}

void run_marquee(Console& con, std::string_view text, int start_column, int end_column) {
    set_text_colour(con, 9);
    int column = start_column;
    // Only equality ends the loop, so the start column must lie right of the end column. From 70
    // to 43 the text is drawn 27 times, last at column 44. Each drawing lies one cell further
    // left, so a text ending in a blank wipes its own trail.
    do {
        delay_ms(con, marquee_step_ms);
        move_cursor(con, column, marquee_row);
        write_text(con, text);
        --column;
    } while (column != end_column);
}

void run_menu_screen(Console& con, ZineState& z, const MenuScreen& screen) {
    for (;;) {
        show_background(con, z.shell.palettes, z.shell.fading_flag, *screen.background);
        show_info_panel(con, z);
        run_marquee(con, screen.marquee, screen.start_column, screen.end_column);

        MenuBox& menu_box = z.shell.menu_box;
        // The box may still hold the entries of a screen opened from here; they are released and
        // this screen's own are put in.
        menu_box_init(con, menu_box, box_x, box_y, requested_box_width);
        for (const MenuEntry& entry : screen.entries) menu_box_add(con, menu_box, entry.label);
        int choice = menu_box_run(con, menu_box);
        move_cursor(con, 1, 24);
        clear_to_line_end(con);

        // Esc gives 0 and leaves the screen. Ordinals count from 1, so the entry's index is one
        // less.
        if (choice < 1 || choice > int(screen.entries.size())) return;
        if (carry_out(con, z, screen.entries[std::size_t(choice - 1)].action)) return;
    }
}

void run_main_menu(Console& con, ZineState& z) { run_menu_screen(con, z, main_screen); }
