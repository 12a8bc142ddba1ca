#include "zine/reader/article_library.h"

#include <array>
#include <cstring>
#include <string_view>

#include "console/checked_file.h"
#include "console/console.h"
#include "zine/reader/ansi_renderer.h"

namespace {

constexpr int no_byte = -1;
constexpr std::uint8_t end_of_file_mark = 26;
constexpr std::uint8_t cr = 13, lf = 10, form_feed = 12;
constexpr std::size_t max_line = 255;
constexpr std::size_t max_token = 255;

// The library read through a buffer. A byte 26 ends the file for the reader:
// nothing after it is ever handed out.
struct LibraryReader {
    explicit LibraryReader(Console& c) : con(c) {}
    Console& con;
    CheckedFile file;
    std::array<std::uint8_t, 4096> buffer;
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    bool exhausted = false;

    int peek() {
        if (position == length && !refill()) return no_byte;
        return buffer[position];
    }
    int next() {
        int b = peek();
        if (b != no_byte) ++position;
        return b;
    }
    bool refill() {
        if (exhausted) return false;
        // A library may be huge; searching it to the end must still answer a stop.
        check_stop_request(con);
        length = checked_read(con, file, buffer.data(), std::uint32_t(buffer.size()));
        position = 0;
        if (length < buffer.size()) exhausted = true;
        if (const void* mark = std::memchr(buffer.data(), end_of_file_mark, length)) {
            length = std::uint32_t(static_cast<const std::uint8_t*>(mark) - buffer.data());
            exhausted = true;
        }
        return length > 0;
    }
};

// A CR and the one LF straight after it, if there is one.
bool skip_line_end(LibraryReader& in) {
    if (in.peek() != cr) return false;
    in.next();
    if (in.peek() == lf) in.next();
    return true;
}

// Reads whole lines until one equals the marker (its first 255 bytes are
// compared); leaves the reader on the line after it.
bool find_marker(LibraryReader& in, std::string_view marker) {
    while (in.peek() != no_byte) {
        std::size_t length = 0;
        bool equal = true;
        for (int b = in.peek(); b != no_byte && b != cr; b = in.peek()) {
            in.next();
            if (length < max_line) {
                equal = equal && length < marker.size() && marker[length] == char(b);
                ++length;
            }
        }
        skip_line_end(in);
        if (equal && length == marker.size()) return true;
    }
    return false;
}

// A token ends after a blank or an "m", or before a line end or the end of
// the file. Tokens only decide where the line-count check falls.
std::string_view read_token(LibraryReader& in, std::array<char, max_token>& token) {
    std::size_t length = 0;
    for (;;) {
        int b = in.next();
        if (b != form_feed && length < max_token) token[length++] = char(b);
        if (b == ' ' || b == 'm') break;
        int following = in.peek();
        if (following == no_byte || following == cr) break;
    }
    return {token.data(), length};
}

void draw_tokens(LibraryReader& in, AnsiRenderer& ansi, std::int16_t line_count) {
    std::array<char, max_token> token;
    while (in.peek() != no_byte && int(ansi.highest_row) < int(line_count)) {
        ansi_write(ansi, read_token(in, token));
        // The line end moves the cursor itself, without the renderer's CR
        // and LF.
        if (skip_line_end(in)) ansi_line_end(ansi);
    }
}

void show_missing_note(AnsiRenderer& ansi, const ArticleRef& ref) {
    // A sequence left open by an earlier article must not swallow the note.
    ansi_reset_parser(ansi);
    ansi_write(ansi, "This article (");
    ansi_write(ansi, ref.marker);
    ansi_write(ansi, ") is missing from ");
    ansi_write(ansi, article_library_file_name);
    ansi_write(ansi, ".");
}

}  // namespace

void load_article(Console& con, AnsiRenderer& ansi, const ArticleRef& ref) {
    LibraryReader in(con);
    in.file = checked_open(con, article_library_file_name, DosOpenMode::read);
    bool found = find_marker(in, ref.marker);
    set_text_colour(con, 7);
    set_text_background(con, 0);
    ansi_reset_highest_row(ansi);
    ansi_move_to(ansi, 1, 1);
    if (found)
        draw_tokens(in, ansi, ref.line_count);
    else
        show_missing_note(ansi, ref);
    checked_close(con, in.file);
}
