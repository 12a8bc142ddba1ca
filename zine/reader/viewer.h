#pragma once
// The article viewer: draws an article into the tall text page and glides the
// display over it one pixel line a frame, with a velocity that keys set or
// push, friction slows every third frame and both ends of the article bounce.
#include <cstdint>

#include "console/console.h"
#include "zine/reader/article_library.h"
#include "zine/reader/reader_state.h"

// Shows one article until Esc, then puts the text mode and font back.
void view_article(Console& con, ReaderState& reader, const ArticleRef& ref);
// Video mode 3 and the current font again.
void restore_text_mode(Console& con, const ReaderState& reader);

// The motion of one viewing. The velocity is a signed 8-bit quantity and
// saturates at -128 and 127 when PgUp or PgDn push it further.
struct ScrollState {
    std::int32_t position = 0;  // pixel line of the page at the top of the screen
    std::int8_t velocity = 0;   // pixel lines a frame; positive moves towards the end
    int frame_counter = 0;      // frames since the last friction step, 0-2
};

// The last position: the article's last row at the bottom of the screen.
std::int32_t scroll_maximum(std::uint16_t highest_row);
// One frame of the scroll loop after the keys have been read: the key table,
// the move, friction and the bounces. `last_key` is the last character code
// read, `extended` the scan code of an extended key read this frame (else 0).
void scroll_frame(ScrollState& s, int last_key, int extended, std::uint16_t highest_row);
