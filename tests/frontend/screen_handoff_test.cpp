// The screen handed to the host terminal when a program ends.
#include "host/screen_handoff.h"

#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"

namespace {
using ScreenHandoff = MachineTest;

TEST_F(ScreenHandoff, RowsDownToTheCursorPlainOrColoured) {
    set_text_attribute(con, 0x1F);
    write_text(con, "Setup file saved.");
    clear_to_line_end(con);  // a blue bar across the row
    write_line(con);
    set_text_attribute(con, 0x07);
    write_text(con, "C:\\>");
    // Plain: two rows (the cursor stands after the prompt), trailing blanks
    // dropped, nothing but the characters.
    EXPECT_EQ(screen_handoff_text(m, false), "Setup file saved.\nC:\\>\n");
    // Coloured: the blue background runs to the end of its row, and every
    // row ends with a reset.
    const std::string coloured = screen_handoff_text(m, true);
    EXPECT_EQ(coloured.find("\x1b[38;2;255;255;255m\x1b[48;2;0;0;170mSetup file saved."), 0u);
    EXPECT_NE(coloured.find("saved." + std::string(63, ' ') + "\x1b[0m\n"), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[38;2;170;170;170m\x1b[48;2;0;0;0mC:\\>\x1b[0m\n"), std::string::npos);
}

TEST_F(ScreenHandoff, CursorAtTheStartOfARowEndsBeforeIt) {
    write_line(con, "one");
    write_line(con, "two");
    EXPECT_EQ(screen_handoff_text(m, false), "one\ntwo\n");
    clear_screen(con);
    EXPECT_EQ(screen_handoff_text(m, false), "");
}

TEST_F(ScreenHandoff, ControlBytesOnTheScreenStayPictures) {
    const std::uint8_t bytes[] = {0x1B, '[', '2', 'J', 0x07, 0x9B};
    write_text(con, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_EQ(screen_handoff_text(m, false), "\xe2\x86\x90[2J\xe2\x80\xa2\xc2\xa2\n");
}
}  // namespace
