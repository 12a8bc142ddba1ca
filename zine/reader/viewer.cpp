/*
 * Shows one article and scrolls it by moving the display start over the text page already drawn.
 * view_article loads the article first, since the highest row this leaves decides between the
 * scroll loop and a plain wait for Esc. Each pass of the loop shows the current position, then
 * scroll_frame applies the key, the friction and the end stops to position and velocity.
 */
#include "zine/reader/viewer.h"

#include <algorithm>

#include "pc/screen_geometry.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/font_bank.h"

namespace {

constexpr int screen_rows = screen::rows;
constexpr int row_height = screen::scan_lines_per_row;  // pixel lines
constexpr int friction_frames = 3;
constexpr std::int32_t page_up_slow_zone = 160;

// Velocity has 8 bits: 120 + 16 stops at 127 instead of turning negative.
std::int8_t saturated(int v) { return std::int8_t(std::clamp(v, -128, 127)); }

// Within 5 rows of the end PgDn pushes gently. Worked out in 16 bits, so for
// articles of 26 to 29 rows it lies above every position.
std::uint16_t page_down_threshold(std::uint16_t highest_row) { return std::uint16_t((highest_row - 30) * row_height); }

void apply_keys(ScrollState& s, int last_key, int extended, std::uint16_t highest_row) {
    if (last_key == key::enter || last_key == ' ') {
        s.velocity = 0;
    } else if (extended == key::home) {
        s.velocity = 0;
        s.position = 0;
    } else if (extended == key::end) {
        s.velocity = 0;
        s.position = scroll_maximum(highest_row);
    } else if (extended == key::up) {
        s.velocity = -4;
    } else if (extended == key::page_up) {
        // Page keys add to the velocity, so repeated presses build up speed; the arrow keys set a
        // fixed one.
        s.velocity = saturated(s.velocity - (s.position > page_up_slow_zone ? 16 : 6));
    } else if (extended == key::down) {
        s.velocity = 4;
    } else if (extended == key::page_down) {
        s.velocity = saturated(s.velocity + (s.position < page_down_threshold(highest_row) ? 16 : 6));
    }
}

void scroll_loop(Console& con, int last_key, std::uint16_t highest_row) {
    ScrollState s;
    for (;;) {
        set_display_start(con, std::uint16_t(s.position));
        // Starts at 0 in each pass, so an extended key acts once, while last_key carries over to
        // later frames.
        int extended = 0;
        if (key_pressed(con)) {
            last_key = read_key(con);
            if (last_key == 0) extended = read_key(con);
        }
        scroll_frame(s, last_key, extended, highest_row);
        if (last_key == key::esc) break;
    }
}

}  // namespace

// Negative for an article shorter than the screen; view_article scrolls only taller ones.
std::int32_t scroll_maximum(std::uint16_t highest_row) {
    return (std::int32_t(highest_row) - screen_rows) * row_height;
}

void scroll_frame(ScrollState& s, int last_key, int extended, std::uint16_t highest_row) {
    apply_keys(s, last_key, extended, highest_row);
    s.position += s.velocity;
    // Every third frame takes 1 off the speed: from a fresh count, a push of 4 moves 3 * (4 + 3 +
    // 2 + 1) = 30 pixel lines.
    if (++s.frame_counter == friction_frames) {
        s.frame_counter = 0;
        if (s.velocity > 0)
            --s.velocity;
        else if (s.velocity < 0)
            ++s.velocity;
    }
    std::int32_t maximum = scroll_maximum(highest_row);
    // Both ends pin the position and bounce at half speed: 9 becomes -4, and 1 becomes 0.
    if (s.position > maximum) {
        s.position = maximum;
        s.velocity = std::int8_t(-(s.velocity / 2));
    }
    if (s.position < 0) {
        s.position = 0;
        s.velocity = std::int8_t(-(s.velocity / 2));
    }
}

void view_article(Console& con, ReaderState& reader, const ArticleRef& ref) {
    clear_screen(con);
    load_article(con, reader.ansi, ref);
    int last_key = key_pressed(con) ? read_key(con) : 0;
    if (reader.ansi.highest_row > screen_rows) {
        scroll_loop(con, last_key, reader.ansi.highest_row);
    } else {
        while (read_key(con) != key::esc) {
        }
    }
    if (key_pressed(con)) read_key(con);
    set_display_start(con, 0);
    restore_text_mode(con, reader);
}

// The mode set replaces the loaded font, so the reader's font must go in after it.
void restore_text_mode(Console& con, const ReaderState& reader) {
    set_video_mode(con, 3);
    load_font(con, reader);
}
