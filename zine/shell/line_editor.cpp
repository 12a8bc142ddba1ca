/*
 * Runs a one-line input field by keeping three things in step: the buffer, the caret position p
 * and the console's cursor. p counts from 1 to the text's length plus one, so p - 1 is the index
 * into the buffer, and the cursor always stands on the cell of p. Writing text carries the cursor
 * along, so each redraw is followed by a move back. Nothing is repainted as a whole after the
 * first drawing; each key redraws only the cells it changes.
 */
#include "zine/shell/line_editor.h"

#include "console/console.h"
#include "zine/shell/presentation.h"

namespace {
// Every move stays on the cursor's row.
void cursor_left(Console& con, int n) { move_cursor(con, cursor_x(con) - n, cursor_y(con)); }
void cursor_right(Console& con, int n) { move_cursor(con, cursor_x(con) + n, cursor_y(con)); }

void write_fill(Console& con, int times) {
    for (int i = 0; i < times; ++i) write_text(con, std::string_view(&field_fill_character, 1));
}

// After a deletion at p: the rest of the text moves left one cell and the
// cell it leaves becomes a fill character; the caret stays on p.
void redraw_after_deletion(Console& con, const std::string& buffer, int p) {
    write_text(con, std::string_view(buffer).substr(std::size_t(p - 1)));
    write_fill(con, 1);
    // Undoes the cells just written, size - p + 1 of text and one of fill. Deleting at 2 in "abcd"
    // leaves "acd": "cd" and a fill are 3 cells, and 3 - 2 + 2 is 3.
    cursor_left(con, int(buffer.size()) - p + 2);
}
}  // namespace

void edit_line(Console& con, bool& insert_mode, std::string& buffer, std::uint8_t maximum_length) {
    const int maximum = maximum_length;
    // A text kept from elsewhere may be longer than the field; without the cut the fill counts
    // below would turn negative.
    if (int(buffer.size()) > maximum) buffer.resize(std::size_t(maximum));
    write_text(con, buffer);
    write_fill(con, maximum - int(buffer.size()));
    cursor_left(con, maximum - int(buffer.size()));
    int p = int(buffer.size()) + 1;  // caret position, 1-based

    for (;;) {
        int k = read_key(con);
        int length = int(buffer.size());
        if (k == key::enter) break;
        if (k >= 32) {
            // Inserting needs a free cell, while overwriting only needs the caret inside the
            // field. In a full field an insert is dropped, but overwriting still replaces
            // characters.
            if (insert_mode && length < maximum) {
                buffer.insert(std::size_t(p - 1), 1, char(k));
                write_text(con, std::string_view(buffer).substr(std::size_t(p - 1)));
                // Leaves the cursor one cell right of the new character. Inserting c at 3 in "abd"
                // writes "cd" and steps back 4 - 3, one cell.
                cursor_left(con, int(buffer.size()) - p);
                ++p;
            } else if (!insert_mode && p <= maximum) {
                char ch = char(k);
                write_text(con, std::string_view(&ch, 1));
                if (p > length)
                    buffer.push_back(ch);
                else
                    buffer[std::size_t(p - 1)] = ch;
                ++p;
            }
        } else if (k == key::backspace) {
            if (p > 1) {
                cursor_left(con, 1);
                --p;
                buffer.erase(std::size_t(p - 1), 1);
                redraw_after_deletion(con, buffer, p);
            }
        } else if (k == key::esc) {
            if (length > 0) {
                // The fill has to start at the field's first cell, and the cursor goes back there
                // once the old text is covered.
                cursor_left(con, p - 1);
                write_fill(con, length);
                cursor_left(con, length);
                p = 1;
                buffer.clear();
            }
        } else if (k == 0) {
            // Zero announces an extended key whose scan code is the next read. Left unread, that
            // code would be taken as a key of its own on the next turn.
            switch (read_key(con)) {
                case key::left:
                    if (p > 1) {
                        cursor_left(con, 1);
                        --p;
                    }
                    break;
                case key::right:
                    if (p <= length) {
                        cursor_right(con, 1);
                        ++p;
                    }
                    break;
                case key::home:
                    if (p > 1) {
                        cursor_left(con, p - 1);
                        p = 1;
                    }
                    break;
                case key::end:
                    if (p <= length) {
                        cursor_right(con, length + 1 - p);
                        p = length + 1;
                    }
                    break;
                case key::insert:
                    // The test sees the mode before the switch: leaving insert mode gives the
                    // block cursor, entering it the normal one.
                    if (insert_mode)
                        block_cursor(con);
                    else
                        show_cursor(con);
                    insert_mode = !insert_mode;
                    break;
                case key::del:
                    if (p <= length) {
                        buffer.erase(std::size_t(p - 1), 1);
                        redraw_after_deletion(con, buffer, p);
                    }
                    break;
                default:
                    break;
            }
        }
    }
    // Only the cursor's shape is put back; the mode stays as it is for the caller's next field.
    if (!insert_mode) show_cursor(con);
}
