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
#include "zine/shell/menu_screens.h"
#include "zine/shell/presentation.h"
#include "zine/shell/settings.h"
#include "zine/zine_state.h"

void zine_main() {
    ZineState& z = zine();
    z.run_count = 0;
    z.fading_flag = 0;
    z.current_font = 0;
    if (!check_processor()) return;
    set_safe_stop(music_safe_stop);
    ansi_init();
    z.current_tune_file = "mq-03.001";
    set_video_mode(3);
    load_font();
    set_text_colour(15);
    write_line("MOONQUILL ISSUE #3");
    z.current_tune_title = "Underwater (c) Ostervanne";
    music_start();
    z.free_memory = std::int32_t(dos_free_memory());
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
