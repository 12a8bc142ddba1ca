#include "setup/setup_main.h"

#include "console/console.h"
#include "setup/save_config.h"
#include "setup/screen_drawing.h"
#include "setup/setup_state.h"

namespace {
// One pass: the fixed screen, the main menu and, for "Select Hardware", the
// hardware lists in turn. Esc in a hardware list ends the pass early and
// keeps the choices of the lists before it.
void run_hardware_lists(SetupLists& l) {
    if (!run_choice_list(l.card)) return;
    if (l.card.current == card_none) return;
    if (!run_choice_list(l.port)) return;
    if (!run_choice_list(l.irq)) return;
    if (!run_choice_list(l.dma)) return;
    // The Gravis Ultrasound mixes on the card at its own rate.
    if (l.card.current != card_gravis_ultrasound && !run_choice_list(l.rate)) return;
    l.main.current = main_save_and_exit;
}
}  // namespace

void run_setup_passes(SetupLists& l) {
    for (;;) {
        draw_setup_screen();
        if (!run_choice_list(l.main)) {
            l.main.current = main_aborted;
            return;
        }
        if (l.main.current == main_save_and_exit) return;
        run_hardware_lists(l);
    }
}

void setup_main() {
    SetupLists& lists = setup_state().lists;
    set_video_mode(3);
    set_cursor_shape(0x20, 0x20);
    run_setup_passes(lists);
    // The messages go on a clear screen, which the entry point hands to
    // the terminal when the program ends.
    set_video_mode(3);
    if (lists.main.current == main_save_and_exit) {
        if (save_sound_config(config_from_lists(lists)))
            write_line("Setup file saved.");
        else
            write_line("Umm, error saving SOUND.CFG file.");
    } else {
        write_line("Setup aborted.");
    }
    set_cursor_shape(6, 7);
}
