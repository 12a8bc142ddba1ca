/*
 * Feeds byte strings to the ANSI renderer and checks the cursor, the attribute, the parser state
 * and the cells of the text page that result. A table covers short inputs from a given cursor, and
 * separate tests cover what needs more than one step: row counting, the bell, clearing, saved
 * positions and writes outside the page. The current attribute belongs to the console, while
 * cursor, saved position, collected parameters and highest row belong to the renderer, so a test
 * sets up both before it writes. Tests that look for untouched cells first call mark_memory, which
 * leaves a dot in the cells.
 */
#include <gtest/gtest.h>

#include "tests/reader/reader_fixture.h"

namespace {

using AnsiRendererTest = ReaderTest;

// One run of bytes from a given cursor and attribute, and where the cursor,
// the attribute and the drawn text of the starting row end up.
struct CursorCase {
    const char* name;
    std::uint16_t column, row;
    std::uint8_t attribute;
    std::string input;
    std::uint16_t want_column, want_row;
    std::uint8_t want_attribute;
    // An empty string checks no cell, since only as many characters are compared as this holds.
    std::string want_text;  // the starting row, marks trimmed
};

// Attributes hold blink in bit 7, the background in bits 4 to 6, bold in bit 3 and the foreground
// in bits 0 to 2. Reverse swaps the two colours, drops bold and keeps blink: 0x9E has foreground 6
// on background 1 with blink, and becomes 0x80 + 0x60 + 1 = 0xE1. Tabs go to the next multiple of
// 8, at most 80. Moving down stops at row 25 even from below it, while moving up subtracts from
// the real row, so 100 less 5 is 95.
const CursorCase cursor_cases[] = {
    {"esc then another byte drops both", 1, 1, 0x07, "\x1bXab", 3, 1, 0x07, "ab"},
    {"esc esc drops the pair", 1, 1, 0x07, "\x1b\x1b[31mab", 7, 1, 0x07, "[31mab"},
    {"private mode sequence draws nothing", 1, 1, 0x07, "\x1b[?7hx", 2, 1, 0x07, "x"},
    {"unknown final byte ends the sequence", 1, 1, 0x07, "\x1b[5zq", 2, 1, 0x07, "q"},
    {"esc inside a sequence ends it", 1, 1, 0x07, "\x1b[1\x1b[", 2, 1, 0x07, "["},
    {"empty sgr resets", 1, 1, 0x1E, "\x1b[m", 1, 1, 0x07, ""},
    {"bold yellow on blue", 1, 1, 0x07, "\x1b[1;33;44m", 1, 1, 0x1E, ""},
    {"reverse after bold yellow on blue", 1, 1, 0x1E, "\x1b[7m", 1, 1, 0x61, ""},
    {"reverse keeps blink", 1, 1, 0x9E, "\x1b[7m", 1, 1, 0xE1, ""},
    {"background 43 is brown", 1, 1, 0x07, "\x1b[43m", 1, 1, 0x67, ""},
    {"background 47 is grey", 1, 1, 0x07, "\x1b[47m", 1, 1, 0x77, ""},
    {"blink and unknown parameters", 1, 1, 0x07, "\x1b[5;2;38;48m", 1, 1, 0x87, ""},
    {"empty field counts as 0", 1, 1, 0x1E, "\x1b[;1m", 1, 1, 0x0F, ""},
    {"trailing separator adds nothing", 1, 1, 0x1E, "\x1b[31;m", 1, 1, 0x1C, ""},
    {"draw at column 80 wraps", 80, 4, 0x07, "x", 1, 5, 0x07, ""},
    {"position clamps to 25 and 80", 5, 5, 0x07, "\x1b[30;200H", 80, 25, 0x07, ""},
    {"bare H homes", 5, 5, 0x07, "\x1b[H", 1, 1, 0x07, ""},
    {"f positions too, empty row field", 5, 5, 0x07, "\x1b[;7f", 7, 1, 0x07, ""},
    {"down from row 100 goes up to 25", 3, 100, 0x07, "\x1b[5B", 3, 25, 0x07, ""},
    {"up from row 100", 3, 100, 0x07, "\x1b[5A", 3, 95, 0x07, ""},
    {"up stops at row 1", 3, 3, 0x07, "\x1b[9A", 3, 1, 0x07, ""},
    {"zero count moves one", 3, 3, 0x07, "\x1b[0B", 3, 4, 0x07, ""},
    {"forward stops at 80", 78, 3, 0x07, "\x1b[5C", 80, 3, 0x07, ""},
    {"back stops at 1", 4, 3, 0x07, "\x1b[9D", 1, 3, 0x07, ""},
    {"only the first parameter counts", 10, 3, 0x07, "\x1b[2;5D", 8, 3, 0x07, ""},
    {"cr clears the background only", 9, 3, 0x9E, "\r", 1, 3, 0x8E, ""},
    {"lf clears the background, keeps the column", 9, 3, 0x9E, "\n", 9, 4, 0x8E, ""},
    {"vertical tab homes, attribute kept", 9, 3, 0x1E, "\x0b", 1, 1, 0x1E, ""},
    {"form feed homes and clears the background", 9, 3, 0x1E, "\x0c", 1, 1, 0x0E, ""},
    {"tab from 1", 1, 3, 0x07, "\t", 8, 3, 0x07, ""},
    {"tab from 8", 8, 3, 0x07, "\t", 16, 3, 0x07, ""},
    {"tab from 79", 79, 3, 0x07, "\t", 80, 3, 0x07, ""},
    {"backspace blanks the cell before", 4, 1, 0x07, "\b", 3, 1, 0x07, ".. "},
    {"backspace at column 1 of row 1", 1, 1, 0x07, "\b", 1, 1, 0x07, ""},
    {"save and restore", 7, 9, 0x07, "\x1b[s\x1b[H\x1b[u", 7, 9, 0x07, ""},
    {"control bytes draw as glyphs", 1, 1, 0x07, "\x01\x1a\xfe", 4, 1, 0x07, "\x01\x1a\xfe"},
};

class CursorCases : public ReaderTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorCases, EndsWhereTheRulesSay) {
    const CursorCase& c = GetParam();
    // The marks go in before the input, so a cell the input did not draw still shows a dot, as in
    // the ".. " that the backspace case expects.
    mark_memory();
    set_text_attribute(con, c.attribute);
    reader.ansi.column = c.column;
    reader.ansi.row = c.row;
    ansi_write(reader.ansi, c.input);
    EXPECT_EQ(reader.ansi.column, c.want_column);
    EXPECT_EQ(reader.ansi.row, c.want_row);
    EXPECT_EQ(text_attribute(con), c.want_attribute);
    // Even the malformed inputs must leave the parser ready for plain text, or the next byte
    // written would be swallowed.
    EXPECT_EQ(reader.ansi.state, AnsiParserState::normal);
    // The cells from column 1 that the case cares about.
    EXPECT_EQ(page_row(c.row).substr(0, c.want_text.size()), c.want_text);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorCases, ::testing::ValuesIn(cursor_cases), [](const auto& info) {
    std::string s;
    // GoogleTest takes no spaces or punctuation in these names, so they become underscores. Names
    // must stay unique after that: two that differ only in punctuation would clash.
    for (const char* p = info.param.name; *p; ++p) s += std::isalnum(*p) ? *p : '_';
    return s;
});

// ANSI numbers its colours red-green-blue, the adapter blue-green-red: each
// of the eight lands on its own adapter colour, as foreground and as
// background, and leaves the other bits of the attribute alone.
TEST(AnsiColourMap, EachAnsiColourIsItsAdapterColour) {
    // The index is the ANSI number and the value is the adapter's: red is 1 in ANSI and 4 here.
    const struct {
        const char* name;
        std::uint8_t adapter;
    } colours[8] = {{"black", 0}, {"red", 4},     {"green", 2}, {"yellow", 6},
                    {"blue", 1},  {"magenta", 5}, {"cyan", 3},  {"white", 7}};
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(colours[i].name);
        EXPECT_EQ(sgr_attribute(0x00, 30 + i), colours[i].adapter);
        // 0xF8 sets every bit except the three of the foreground, so a change to blink, background
        // or bold would show. Red gives 0xF8 | 4 = 0xFC.
        EXPECT_EQ(sgr_attribute(0xF8, 30 + i), 0xF8 | colours[i].adapter);
        EXPECT_EQ(sgr_attribute(0x00, 40 + i), colours[i].adapter << 4);
        // 0x8F leaves only the three background bits clear. Red gives 0x8F | 0x40 = 0xCF.
        EXPECT_EQ(sgr_attribute(0x8F, 40 + i), 0x8F | colours[i].adapter << 4);
    }
}

TEST_F(AnsiRendererTest, DrawsInTheCurrentAttributeAndCountsRows) {
    ansi_move_to(reader.ansi, 1, 1);
    // Bold is 8, yellow 6 and a blue background 0x10, together 0x1E. The reset before "B" brings
    // back 0x07.
    ansi_write(reader.ansi, "\x1b[1;33;44mA\x1b[0mB");
    EXPECT_EQ(char_at(1, 1), 'A');
    EXPECT_EQ(attr_at(1, 1), 0x1E);
    EXPECT_EQ(char_at(2, 1), 'B');
    EXPECT_EQ(attr_at(2, 1), 0x07);
    EXPECT_EQ(reader.ansi.highest_row, 1);

    // Wrapping counts the new row at once; moves by sequences never do.
    ansi_move_to(reader.ansi, 80, 3);
    // The "x" is drawn on row 3, but its wrap puts the cursor on row 4, and that is the row
    // counted.
    ansi_write(reader.ansi, "x");
    EXPECT_EQ(reader.ansi.highest_row, 4);
    // The first move takes the cursor from row 4 to row 24, which would show in highest_row if
    // moves counted.
    ansi_write(reader.ansi, "\x1b[20B\x1b[5;5H");
    EXPECT_EQ(reader.ansi.highest_row, 4);
    // A tab is no drawn byte either; a bell is.
    reader.ansi.row = 30;
    ansi_write(reader.ansi, "\t");
    EXPECT_EQ(reader.ansi.highest_row, 4);
    ansi_write(reader.ansi, "\a");
    EXPECT_EQ(reader.ansi.highest_row, 30);
}

TEST_F(AnsiRendererTest, BellSoundsTheSpeakerAndDrawsNothing) {
    mark_memory();
    ansi_move_to(reader.ansi, 5, 2);
    // Taken before the bell, so that the last check measures from its start to the moment the tone
    // is switched off: 75 ms of the machine's own clock.
    std::uint64_t t0 = m.now_ns();
    ansi_write(reader.ansi, "\a");
    EXPECT_EQ(reader.ansi.column, 5);
    EXPECT_EQ(reader.ansi.row, 2);
    EXPECT_EQ(page_row(2), "");
    ASSERT_EQ(m.speaker.changes.size(), 2u);
    // The tone need only be close to 2000 Hz; the change to 0 after it is silence.
    EXPECT_NEAR(double(m.speaker.changes[0].hz), 2000.0, 2.0);
    EXPECT_EQ(m.speaker.changes[1].hz, 0u);
    EXPECT_EQ(m.speaker.changes[1].t_ns - t0, 75000000u);
}

TEST_F(AnsiRendererTest, BackspaceAtColumnOneGoesToTheRowAbove) {
    mark_memory();
    set_text_attribute(con, 0x1F);
    ansi_move_to(reader.ansi, 1, 3);
    // The blank lands where the cursor arrives, at column 80 of row 2, and takes the current
    // attribute instead of keeping the cell's old one.
    ansi_write(reader.ansi, "\b");
    EXPECT_EQ(reader.ansi.column, 80);
    EXPECT_EQ(reader.ansi.row, 2);
    EXPECT_EQ(char_at(80, 2), ' ');
    EXPECT_EQ(attr_at(80, 2), 0x1F);
}

TEST_F(AnsiRendererTest, ClearSequences) {
    mark_memory();
    set_text_attribute(con, 0x4E);
    ansi_move_to(reader.ansi, 77, 30);
    // The clear runs from the cursor to the end of the row, here columns 77 to 80, and leaves the
    // cursor where it was.
    ansi_write(reader.ansi, "\x1b[1K");  // parameters ignored
    EXPECT_EQ(page_row(30), std::string(76, '.') + "    ");
    EXPECT_EQ(attr_at(80, 30), 0x4E);
    EXPECT_EQ(reader.ansi.column, 77);

    ansi_write(reader.ansi, "\x1b[2J");  // the 25 rows at the top of the page, not the screen shown
    EXPECT_EQ(page_row(25), std::string(80, ' '));
    EXPECT_EQ(attr_at(1, 1), 0x4E);
    // Blanks are not trimmed but marks are, so the empty string means that row 26 was not cleared.
    EXPECT_EQ(page_row(26), "");
    EXPECT_EQ(reader.ansi.column, 1);
    EXPECT_EQ(reader.ansi.row, 1);
}

TEST_F(AnsiRendererTest, SaveKeepsTheLowEightBits) {
    reader.ansi.column = 40;
    reader.ansi.row = 300;
    ansi_write(reader.ansi, "\x1b[s");
    EXPECT_EQ(reader.ansi.saved_column, 40);
    // Row 300 is 256 + 44, so the restore below brings the cursor to row 44 and not to row 300.
    EXPECT_EQ(reader.ansi.saved_row, 300 - 256);
    reader.ansi.row = 1;
    ansi_write(reader.ansi, "\x1b[u");
    EXPECT_EQ(reader.ansi.row, 44);
}

TEST_F(AnsiRendererTest, ParametersStopAt255Characters) {
    ansi_write(reader.ansi, "\x1b[");
    // The 254 separators and the first "9" fill the 255 places. The other 45 digits are dropped
    // without ending the sequence, so the "m" below still finishes it.
    for (int i = 0; i < 300; ++i) ansi_write_char(reader.ansi, i < 254 ? ';' : '9');
    EXPECT_EQ(reader.ansi.parameters.size(), 255u);
    ansi_write(reader.ansi, "m");  // 254 empty fields reset, then 9 (no effect)
    EXPECT_EQ(text_attribute(con), 0x07);
    EXPECT_TRUE(reader.ansi.parameters.empty());
}

// Each call removes one field and its separator from the view it is given. An empty field and an
// exhausted view both give 0, so a caller has to test for an empty view to know when to stop. This
// is why "31;" holds one parameter and not a reset after it.
TEST(NextParameter, TakesFieldsFromTheFront) {
    std::string_view rest = "12;;7";
    EXPECT_EQ(next_parameter(rest), 12u);
    EXPECT_EQ(next_parameter(rest), 0u);
    EXPECT_EQ(next_parameter(rest), 7u);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(next_parameter(rest), 0u);
    rest = "99999999999";
    // A number too large for 16 bits stays at the maximum and does not wrap to a small one.
    EXPECT_EQ(next_parameter(rest), 65535u);
}

// The rules reach outside the page in a few ways; the renderer drops those
// cell writes and keeps every cell inside the page as the rules put it.
TEST_F(AnsiRendererTest, TextPastRow204IsDropped) {
    mark_memory();
    ansi_move_to(reader.ansi, 1, 204);
    // The 80 letters fill row 204 and wrap to row 205. The four "b" are dropped but still move the
    // cursor, as do the backspace and the line end, so "ccc" falls on row 206. Dropped text counts
    // towards highest_row like drawn text.
    ansi_write(reader.ansi, std::string(80, 'a') + "bbbb\b\x1b[K\r\nccc");
    EXPECT_EQ(page_row(204), std::string(80, 'a'));
    EXPECT_EQ(reader.ansi.row, 206);
    EXPECT_EQ(reader.ansi.highest_row, 206);
    EXPECT_TRUE(tail_untouched());
    // A backspace from column 1 of row 205 reaches back into the page.
    ansi_move_to(reader.ansi, 1, 205);
    ansi_write(reader.ansi, "\b");
    EXPECT_EQ(page_row(204), std::string(79, 'a') + " ");
}

TEST_F(AnsiRendererTest, TabFromColumn80DropsTheRestOfTheLine) {
    mark_memory();
    ansi_move_to(reader.ansi, 75, 10);
    // The letters fill columns 75 to 79 and leave the cursor at 80. The tab goes on to 88, "gh" to
    // 90 and the backspace to 89. Past column 80 there is no wrap, so the row stays 10 and a CR
    // brings the cursor back into the same line.
    ansi_write(reader.ansi, "abcde\tgh\b\x1b[K");
    EXPECT_EQ(reader.ansi.column, 89);  // the rules' column, off the page
    EXPECT_EQ(page_row(10), std::string(74, '.') + "abcde");
    EXPECT_EQ(page_row(11), "");  // nothing spilled into the next row
    ansi_write(reader.ansi, "\rij");
    EXPECT_EQ(page_row(10).substr(0, 2), "ij");
}

TEST_F(AnsiRendererTest, RestoreBeforeAnySaveDrawsNothingUntilTheCursorIsBack) {
    mark_memory();
    // A copy of the whole page, characters and attributes, so that a stray write anywhere on it is
    // noticed.
    auto before = m.text.bytes;
    ansi_move_to(reader.ansi, 9, 9);
    ansi_write(reader.ansi, "\x1b[uab\b\b\b");  // column 0, row 0: outside the page
    EXPECT_EQ(m.text.bytes, before);
    EXPECT_EQ(reader.ansi.row, 0);
    // LF keeps the column, so "cd" at the left edge shows that the backspaces stopped at column 1
    // of row 0.
    ansi_write(reader.ansi, "\ncd");
    EXPECT_EQ(page_row(1), "cd");
}

TEST_F(AnsiRendererTest, HugeParametersClampLikeSmallOnes) {
    struct Case {
        const char* seq;
        std::uint16_t column, row;
    } cases[] = {
        {"\x1b[99999B", 10, 25}, {"\x1b[40000A", 10, 1},        {"\x1b[70000C", 80, 50},
        {"\x1b[65536D", 1, 50},  {"\x1b[99999;99999H", 80, 25},
    };
    // Cut to 16 bits, 65536 would be 0, and a count of 0 moves by one: the cursor would end at
    // column 9 and not at 1.
    for (const Case& c : cases) {
        reader.ansi.column = 10;
        reader.ansi.row = 50;
        ansi_write(reader.ansi, c.seq);
        // Skips the escape byte, so that the message prints as plain text.
        EXPECT_EQ(reader.ansi.column, c.column) << c.seq + 1;
        EXPECT_EQ(reader.ansi.row, c.row) << c.seq + 1;
    }
    // Sums that leave 16 bits do not wrap round either.
    reader.ansi.column = 65535;
    // In 16 bits 65535 + 2 would be 1, which looks like a valid column.
    ansi_write(reader.ansi, "\x1b[2C");
    EXPECT_EQ(reader.ansi.column, 80);
    reader.ansi.row = 65535;
    ansi_write(reader.ansi, "\x1b[3B");
    EXPECT_EQ(reader.ansi.row, 25);
}

}  // namespace
