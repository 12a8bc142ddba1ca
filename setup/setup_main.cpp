#include "setup/setup_main.h"

#include "console/console.h"
#include "setup/save_config.h"
#include "setup/screen_drawing.h"

namespace {
// One pass: the fixed screen, the main menu and, for "Select Hardware", the
// hardware lists in turn. Esc in a hardware list ends the pass early and
// keeps the choices of the lists before it.
void run_hardware_lists(Console& con, SetupLists& l) {
    if (!run_choice_list(con, l.card)) return;
    if (l.card.current == card_none) return;
    if (!run_choice_list(con, l.port)) return;
    if (!run_choice_list(con, l.irq)) return;
    if (!run_choice_list(con, l.dma)) return;
    // The Gravis Ultrasound mixes on the card at its own rate.
    if (l.card.current != card_gravis_ultrasound && !run_choice_list(con, l.rate)) return;
    l.main.current = main_save_and_exit;
}
}  // namespace

void run_setup_passes(Console& con, SetupLists& l) {
    for (;;) {
        draw_setup_screen(con);
        if (!run_choice_list(con, l.main)) {
            l.main.current = main_aborted;
            return;
        }
        if (l.main.current == main_save_and_exit) return;
        run_hardware_lists(con, l);
    }
}

void setup_main(Console& con, SetupState& state) {
    SetupLists& lists = state.lists;
    set_video_mode(con, 3);
    set_cursor_shape(con, 0x20, 0x20);
    run_setup_passes(con, lists);
    // The messages go on a clear screen, which the entry point hands to
    // the terminal when the program ends.
    set_video_mode(con, 3);
    if (lists.main.current == main_save_and_exit) {
        if (save_sound_config(con, config_from_lists(lists)))
            write_line(con, "Setup file saved.");
        else
            write_line(con, "Umm, error saving SOUND.CFG file.");
    } else {
        write_line(con, "Setup aborted.");
    }
    set_cursor_shape(con, 6, 7);
}
