/*
 * Drives the text console through its own calls and reads the outcome back from the cells of the
 * screen, the cursor, the attribute and the machine's clock. Columns and rows count from 1, so the
 * visible screen ends at 80, 25. Within a test the calls build on the cursor and attribute that
 * earlier ones left, so their order matters.
 */
#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"

using ConsoleTest = MachineTest;

TEST_F(ConsoleTest, WriteTextWrapsAndScrollsInTheCurrentAttribute) {
    set_text_attribute(con, 0x1E);
    move_cursor(con, 79, 25);
    write_text(con, "abc");
    EXPECT_EQ(char_at(79, 24), 'a');  // the screen scrolled up one row
    EXPECT_EQ(char_at(80, 24), 'b');
    EXPECT_EQ(char_at(1, 25), 'c');
    EXPECT_EQ(attr_at(40, 25), 0x1E);  // new row blank in the current attribute
    EXPECT_EQ(cursor_x(con), 2);
    EXPECT_EQ(cursor_y(con), 25);
    move_cursor(con, 5, 3);
    write_line(con, "x");
    EXPECT_EQ(cursor_x(con), 1);
    EXPECT_EQ(cursor_y(con), 4);
}

TEST_F(ConsoleTest, MoveCursorIgnoresPositionsOffScreen) {
    move_cursor(con, 10, 10);
    move_cursor(con, 0, 5);
    move_cursor(con, 81, 5);
    move_cursor(con, 5, 26);
    EXPECT_EQ(cursor_x(con), 10);
    EXPECT_EQ(cursor_y(con), 10);
}

TEST_F(ConsoleTest, ColourOperationsChangeTheirBitsOnly) {
    set_text_attribute(con, 0x47);
    // 17 is 0x11: the low four bits give foreground 1 and the bit above them turns on blinking,
    // bit 7, so 0x47 becomes 0xC1. Colour 9 lacks that bit and clears it again.
    set_text_colour(con, 17);
    EXPECT_EQ(text_attribute(con), 0xC1);
    set_text_colour(con, 9);
    EXPECT_EQ(text_attribute(con), 0x49);
    // A background has three bits: 10 & 7 is 2, so 0x49 becomes 0x29.
    set_text_background(con, 10);
    EXPECT_EQ(text_attribute(con), 0x29);
    set_low_intensity(con);
    EXPECT_EQ(text_attribute(con), 0x21);
    set_high_intensity(con);
    EXPECT_EQ(text_attribute(con), 0x29);
}

TEST_F(ConsoleTest, ClearScreenAndClearToLineEnd) {
    set_text_attribute(con, 0x17);
    clear_screen(con);
    EXPECT_EQ(attr_at(80, 25), 0x17);
    EXPECT_EQ(attr_at(1, 26), 0x07);  // only the 25 visible rows
    EXPECT_EQ(cursor_x(con), 1);
    write_text(con, "hello");
    move_cursor(con, 3, 1);
    set_text_attribute(con, 0x01);
    clear_to_line_end(con);
    EXPECT_EQ(row_text(1).substr(0, 5), "he   ");
    EXPECT_EQ(attr_at(80, 1), 0x01);
}

TEST_F(ConsoleTest, DelayCountsMachineTime) {
    std::uint64_t t = m.now_ns();
    delay_ms(con, 12);
    EXPECT_EQ(m.now_ns() - t, 12000000u);
}
