#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"

using Console = MachineTest;

TEST_F(Console, WriteTextWrapsAndScrollsInTheCurrentAttribute) {
    set_text_attribute(0x1E);
    move_cursor(79, 25);
    write_text("abc");
    EXPECT_EQ(char_at(79, 24), 'a');  // the screen scrolled up one row
    EXPECT_EQ(char_at(80, 24), 'b');
    EXPECT_EQ(char_at(1, 25), 'c');
    EXPECT_EQ(attr_at(40, 25), 0x1E);  // new row blank in the current attribute
    EXPECT_EQ(cursor_x(), 2);
    EXPECT_EQ(cursor_y(), 25);
    move_cursor(5, 3);
    write_line("x");
    EXPECT_EQ(cursor_x(), 1);
    EXPECT_EQ(cursor_y(), 4);
}

TEST_F(Console, MoveCursorIgnoresPositionsOffScreen) {
    move_cursor(10, 10);
    move_cursor(0, 5);
    move_cursor(81, 5);
    move_cursor(5, 26);
    EXPECT_EQ(cursor_x(), 10);
    EXPECT_EQ(cursor_y(), 10);
}

TEST_F(Console, ColourOperationsChangeTheirBitsOnly) {
    set_text_attribute(0x47);
    set_text_colour(17);
    EXPECT_EQ(text_attribute(), 0xC1);
    set_text_colour(9);
    EXPECT_EQ(text_attribute(), 0x49);
    set_text_background(10);
    EXPECT_EQ(text_attribute(), 0x29);
    set_low_intensity();
    EXPECT_EQ(text_attribute(), 0x21);
    set_high_intensity();
    EXPECT_EQ(text_attribute(), 0x29);
}

TEST_F(Console, ClearScreenAndClearToLineEnd) {
    set_text_attribute(0x17);
    clear_screen();
    EXPECT_EQ(attr_at(80, 25), 0x17);
    EXPECT_EQ(attr_at(1, 26), 0x07);  // only the 25 visible rows
    EXPECT_EQ(cursor_x(), 1);
    write_text("hello");
    move_cursor(3, 1);
    set_text_attribute(0x01);
    clear_to_line_end();
    EXPECT_EQ(row_text(1).substr(0, 5), "he   ");
    EXPECT_EQ(attr_at(80, 1), 0x01);
}

TEST_F(Console, DelayCountsMachineTime) {
    std::uint64_t t = m.now_ns();
    delay_ms(12);
    EXPECT_EQ(m.now_ns() - t, 12000000u);
}
