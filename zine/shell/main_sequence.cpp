// Start-up, main menu and shutdown of the magazine, in their fixed order.
#include "zine/shell/main_sequence.h"

#include "console/console.h"
#include "console/memory.h"
#include "console/runtime.h"
#include "issue/pictures/screen_images.h"
#include "zine/music/music_service.h"
#include "zine/music/startup_duties.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/font_bank.h"
#include "zine/shell/issue_state.h"
#include "zine/shell/menu_screens.h"
#include "zine/shell/presentation.h"
#include "zine/shell/settings.h"

std::uint8_t run_count = 0;
std::uint16_t fading_flag = 0;
std::int32_t free_memory = 0;

void zine_main() {
    run_count = 0;
    fading_flag = 0;
    current_font = 0;
    if (!check_processor()) return;
    set_safe_stop(music_safe_stop);
    ansi_init();
    current_tune_file = "mq-03.001";
    set_video_mode(3);
    load_font();
    set_text_colour(15);
    write_line("MOONQUILL ISSUE #3");
    current_tune_title = "Underwater (c) Ostervanne";
    music_start();
    free_memory = std::int32_t(dos_free_memory());
    read_settings();
    set_video_mode(3);
    load_font();

    run_main_menu();

    show_cursor();
    clear_screen();
    set_video_mode(3);
    copy_screen_image(end_screen);
    move_cursor(1, 12);
    music_shutdown();
    write_settings();
}
