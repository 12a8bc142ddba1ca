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

void zine_main(Console& con, ZineState& z) {
    z.shell.run_count = 0;
    z.shell.fading_flag = 0;
    z.reader.current_font = 0;
    // Leaves before the music, the video mode or the settings are touched, so there is nothing to
    // shut down or write back.
    if (!check_processor(con)) return;
    set_safe_stop(con, music_safe_stop, &z.music);
    ansi_init(z.reader.ansi, con);
    z.music.current_tune_file = default_tune_file;
    set_video_mode(con, 3);
    load_font(con, z.reader);
    set_text_colour(con, 15);
    write_line(con, "MOONQUILL ISSUE #3");
    z.music.current_tune_title = default_tune_title;
    music_start(con, z.music);
    // Measured after music_start, so memory the music holds by then is not counted as free.
    z.shell.free_memory = std::int32_t(dos_free_memory(con));
    read_settings(con, z);
    set_video_mode(con, 3);
    // Setting a video mode brings back the adapter's own font, so the magazine's font has to be
    // loaded after it each time.
    load_font(con, z.reader);

    run_main_menu(con, z);

    show_cursor(con);
    clear_screen(con);
    set_video_mode(con, 3);
    copy_screen_image(con, end_screen);
    move_cursor(con, 1, 12);
    music_shutdown(con, z.music);
    // Comes last so that it sees the state as the menus left it.
    write_settings(con, z);
}
