#include "zine/shell/line_editor.h"

#include "console/console.h"
#include "zine/shell/presentation.h"
#include "zine/zine_state.h"

namespace {
// Every move stays on the cursor's row.
void cursor_left(int n) { move_cursor(cursor_x() - n, cursor_y()); }
void cursor_right(int n) { move_cursor(cursor_x() + n, cursor_y()); }

void write_fill(int times) {
    for (int i = 0; i < times; ++i) write_text(std::string_view(&field_fill_character, 1));
}

// After a deletion at p: the rest of the text moves left one cell and the
// cell it leaves becomes a fill character; the caret stays on p.
void redraw_after_deletion(const std::string& buffer, int p) {
    write_text(std::string_view(buffer).substr(std::size_t(p - 1)));
    write_fill(1);
    cursor_left(int(buffer.size()) - p + 2);
}
}  // namespace

void edit_line(std::string& buffer, std::uint8_t maximum_length) {
    ZineState& z = zine();
    const int maximum = maximum_length;
    if (int(buffer.size()) > maximum) buffer.resize(std::size_t(maximum));
    write_text(buffer);
    write_fill(maximum - int(buffer.size()));
    cursor_left(maximum - int(buffer.size()));
    int p = int(buffer.size()) + 1;  // caret position, 1-based

    for (;;) {
        int k = read_key();
        int length = int(buffer.size());
        if (k == key::enter) break;
        if (k >= 32) {
            if (z.insert_mode && length < maximum) {
                buffer.insert(std::size_t(p - 1), 1, char(k));
                write_text(std::string_view(buffer).substr(std::size_t(p - 1)));
                cursor_left(int(buffer.size()) - p);
                ++p;
            } else if (!z.insert_mode && p <= maximum) {
                char ch = char(k);
                write_text(std::string_view(&ch, 1));
                if (p > length)
                    buffer.push_back(ch);
                else
                    buffer[std::size_t(p - 1)] = ch;
                ++p;
            }
        } else if (k == key::backspace) {
            if (p > 1) {
                cursor_left(1);
                --p;
                buffer.erase(std::size_t(p - 1), 1);
                redraw_after_deletion(buffer, p);
            }
        } else if (k == key::esc) {
            if (length > 0) {
                cursor_left(p - 1);
                write_fill(length);
                cursor_left(length);
                p = 1;
                buffer.clear();
            }
        } else if (k == 0) {
            switch (read_key()) {
                case key::left:
                    if (p > 1) {
                        cursor_left(1);
                        --p;
                    }
                    break;
                case key::right:
                    if (p <= length) {
                        cursor_right(1);
                        ++p;
                    }
                    break;
                case key::home:
                    if (p > 1) {
                        cursor_left(p - 1);
                        p = 1;
                    }
                    break;
                case key::end:
                    if (p <= length) {
                        cursor_right(length + 1 - p);
                        p = length + 1;
                    }
                    break;
                case key::insert:
                    if (z.insert_mode)
                        block_cursor();
                    else
                        show_cursor();
                    z.insert_mode = !z.insert_mode;
                    break;
                case key::del:
                    if (p <= length) {
                        buffer.erase(std::size_t(p - 1), 1);
                        redraw_after_deletion(buffer, p);
                    }
                    break;
                default:
                    break;
            }
        }
    }
    if (!z.insert_mode) show_cursor();
}
