// The line editor's key table, seen on the screen and in the buffer.
#include "zine/shell/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/probe_host.h"
#include "tests/support/zine_state_fixture.h"

namespace {
// Extended keys carry their scan code in the high byte above a zero low byte, so 0x4B00 can't be
// mistaken for a typed character, whose code is at most 255.
constexpr int left = 0x4B00, right = 0x4D00, home = 0x4700, end = 0x4F00, ins = 0x5200, del = 0x5300, backspace = 8,
              tab = 9, enter = 13, esc = 27;
constexpr int field_x = 10, field_y = 5;
// Marks the unused cells. One KeyTable case types this very code as a character; on the screen it
// looks like an empty cell, so only the buffer comparison shows that it was taken.
const char fill = '\xF9';

class LineEditorTest : public ZineTest {
protected:
    // Edits `text` in a field at (10, 5) in white on blue; answers the buffer.
    std::string edit(std::string text, int maximum, std::vector<int> keys) {
        // The whole row is blanked in 07 first, because the table's cases share one screen. A
        // field cell left unpainted then shows the wrong attribute, and a character past the field
        // can't be a leftover of an earlier case.
        set_text_attribute(con, 0x07);
        move_cursor(con, 1, field_y);
        clear_to_line_end(con);
        // edit_line is given neither coordinates nor a colour: the field starts at the cursor and
        // takes the current attribute, so both must be set before the call.
        move_cursor(con, field_x, field_y);
        set_text_attribute(con, 0x1F);
        for (int k : keys) host.type({k});
        // Enter ends the edit; it is queued here, so the key lists leave it out.
        host.type({enter});
        edit_line(con, z.shell.insert_mode, text, std::uint8_t(maximum));
        return text;
    }
    // The field's cells as shown.
    std::string field(int maximum) const { return row_text(field_y).substr(field_x - 1, std::size_t(maximum)); }
    // Counted from 1: column 10 answers 1, and a full field of five cells leaves the cursor in
    // column 15, which answers 6.
    int caret() const { return cursor_x(con) - field_x + 1; }

    ProbeHost host{m};
};

// `text` must not be longer than `maximum`, or the unsigned subtraction wraps. "ab" in 5 cells
// gets three fill characters.
std::string filled(std::string text, int maximum) {
    return text + std::string(std::size_t(maximum) - text.size(), fill);
}
}  // namespace

TEST_F(LineEditorTest, KeyTable) {
    struct Case {
        const char* name;
        const char* start;
        int maximum;
        bool insert;
        std::vector<int> keys;
        std::string result;
        // The caret starts after the last character. In "overwrite replaces" Home puts it on 1, x
        // moves it to 2, Right to 3, and y replaces the c and leaves it on 4.
        int caret;
    } cases[] = {
        {"empty field: fill characters, caret on the first", "", 9, true, {}, "", 1},
        {"too long a buffer is cut", "abcdefghijkl", 10, true, {}, "abcdefghij", 11},
        {"typing appends", "", 9, true, {'a', 'b'}, "ab", 3},
        {"insert in the middle", "abd", 9, true, {left, 'c'}, "abcd", 4},
        {"insert on a full field is ignored", "abcde", 5, true, {home, 'x', end, 'y'}, "abcde", 6},
        {"overwrite replaces", "abcde", 5, false, {home, 'x', right, 'y'}, "xbyde", 4},
        {"overwrite past the last cell is ignored", "abcde", 5, false, {'z'}, "abcde", 6},
        {"overwrite after the text appends", "ab", 5, false, {'c'}, "abc", 4},
        {"backspace at the end", "abc", 5, true, {backspace}, "ab", 3},
        {"backspace in the middle", "abc", 5, true, {left, backspace}, "ac", 2},
        {"backspace on the first cell does nothing", "abc", 5, true, {home, backspace}, "abc", 1},
        {"delete on the first cell", "abc", 5, true, {home, del}, "bc", 1},
        {"delete after the last character does nothing", "abc", 5, true, {del}, "abc", 4},
        {"esc empties the field", "abc", 5, true, {left, esc}, "", 1},
        {"esc on an empty field does nothing", "", 5, true, {esc}, "", 1},
        {"esc then typing starts afresh", "abc", 5, true, {esc, 'z'}, "z", 2},
        {"codes 127 and 128-255 are characters", "", 5, true, {127, 128, 0xF9, 255}, "\x7F\x80\xF9\xFF", 5},
        {"tab and other control codes do nothing", "ab", 5, true, {tab, 1, 31, 10}, "ab", 3},
        {"left at the start and right at the end do nothing", "ab", 5, true, {right, home, left, 'x'}, "xab", 2},
        {"end goes after the text", "abc", 5, true, {home, right, end, 'x'}, "abcx", 5},
        {"unknown extended keys do nothing", "ab", 5, true, {0x4800, 0x3B00, 'c'}, "abc", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode outlives a call to edit_line, so each case sets its own.
        z.shell.insert_mode = c.insert;
        EXPECT_EQ(edit(c.start, c.maximum, c.keys), c.result);
        EXPECT_EQ(field(c.maximum), filled(c.result, c.maximum));
        EXPECT_EQ(caret(), c.caret);
        EXPECT_EQ(cursor_y(con), field_y);
        EXPECT_EQ(char_at(field_x + c.maximum, field_y), ' ');  // nothing drawn past the field
        for (int x = field_x; x < field_x + c.maximum; ++x) EXPECT_EQ(attr_at(x, field_y), 0x1F);
    }
}

TEST_F(LineEditorTest, InsertModeLastsAcrossCallsAndShapesTheCursor) {
    set_cursor_shape(con, 0x20, 0x20);  // hidden, as the menus leave it
    std::vector<std::pair<int, int>> shapes;
    // Records one shape per key read: Home and Insert are still awaited with the hidden cursor, x
    // and the closing Enter with the block.
    host.on_key_wait = [&](Machine& mm) { shapes.push_back({mm.bios_video.cursor_start, mm.bios_video.cursor_end}); };
    EXPECT_EQ(edit("abc", 5, {home, ins, 'x'}), "xbc");
    EXPECT_FALSE(z.shell.insert_mode);
    // Hidden until Insert is pressed, then a block for overwriting.
    EXPECT_EQ(shapes, (std::vector<std::pair<int, int>>{{0x20, 0x20}, {0x20, 0x20}, {0, 7}, {0, 7}}));
    EXPECT_EQ(m.bios_video.cursor_start, 6);  // leaving in overwrite mode brings back the underline
    EXPECT_EQ(m.bios_video.cursor_end, 7);

    // Without this, front() below would still be the first call's hidden cursor.
    shapes.clear();
    EXPECT_EQ(edit("abc", 5, {home, 'y'}), "ybc");  // the next field still overwrites
    // Overwrite mode alone doesn't bring the block back; the field opens with the underline the
    // last call left.
    EXPECT_EQ(shapes.front(), (std::pair<int, int>{6, 7}));
    EXPECT_EQ(edit("abc", 5, {home, ins, 'z'}), "zabc");
    EXPECT_TRUE(z.shell.insert_mode);
    EXPECT_EQ(m.bios_video.cursor_start, 6);
}
