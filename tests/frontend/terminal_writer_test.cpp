// What the terminal frontend writes: colours from the DAC, only the cells
// that changed, code page 437 as Unicode, and never a control code that came
// from the text memory.
#include "frontends/terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/machine_fixture.h"

namespace {
class TerminalWriter : public MachineTest {
protected:
    std::string full() {
        std::string out;
        terminal_update(out, nullptr, terminal_screen(m));
        return out;
    }
    // Everything but the sequences the writer itself may send.
    static std::string without_our_sequences(const std::string& s) {
        static const std::regex ours("\x1b\\[(\\?25[hl]|[0-9;]*[HJm]|[0-9] q)");
        return std::regex_replace(s, ours, "");
    }
};

TEST_F(TerminalWriter, ColoursComeFromTheDacSoFadesShow) {
    put(1, 1, 'A', 0x1E);
    EXPECT_NE(full().find("\x1b[38;2;255;255;85;48;2;0;0;170"), std::string::npos);
    // Half way through a fade: every component of the DAC halved.
    for (auto& v : m.dac.rgb) v = std::uint8_t(v / 2);
    const std::string half = full();
    EXPECT_NE(half.find("38;2;125;125;40;48;2;0;0;85"), std::string::npos);
    // A palette register pointing elsewhere is followed too.
    m.attributes.palette[0x0E] = 1;
    EXPECT_NE(full().find("38;2;0;0;85;48;2;0;0;85"), std::string::npos);
}

TEST_F(TerminalWriter, OnlyChangedCellsAreWritten) {
    const TerminalScreen before = terminal_screen(m);
    put(40, 12, 'x', 0x07);
    put(41, 12, 'y', 0x07);
    const TerminalScreen after = terminal_screen(m);
    std::string out;
    terminal_update(out, &before, after);
    // One move to row 12, column 40, then the two characters in a row.
    EXPECT_NE(out.find("\x1b[12;40H"), std::string::npos);
    EXPECT_EQ(without_our_sequences(out), "xy");
    std::string none;
    terminal_update(none, &after, after);
    EXPECT_EQ(none, "");
}

TEST_F(TerminalWriter, BytesOfTheTextMemoryNeverBecomeControlCodes) {
    for (int i = 0; i < 2000; ++i) put(1 + i % 80, 1 + i / 80, std::uint8_t(i), std::uint8_t(i * 7));
    const std::string text = without_our_sequences(full());
    for (unsigned char c : text) EXPECT_FALSE(c < 0x20 || c == 0x7F) << int(c);
    // C1 controls (U+0080-U+009F, UTF-8 C2 80-C2 9F) do not occur either.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        EXPECT_FALSE(static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    // Code page 437 as Unicode: 0x1B is the arrow, 0xB0 the light shade.
    EXPECT_NE(text.find("\xe2\x86\x90"), std::string::npos);
    EXPECT_NE(text.find("\xe2\x96\x91"), std::string::npos);
}

TEST_F(TerminalWriter, BlinkAndCursorShapes) {
    put(1, 1, 'b', 0x87);
    std::string out = full();
    EXPECT_NE(out.find(";5m"), std::string::npos);
    // The usual cursor is an underline, the editor's overwrite cursor a block,
    // start line 0x20 hides it.
    move_cursor(con, 10, 3);
    set_cursor_shape(con, 6, 7);
    out = full();
    EXPECT_NE(out.find("\x1b[3;10H\x1b[3 q\x1b[?25h"), std::string::npos);
    set_cursor_shape(con, 0, 7);
    EXPECT_NE(full().find("\x1b[3;10H\x1b[1 q\x1b[?25h"), std::string::npos);
    set_cursor_shape(con, 0x20, 0x20);
    out = full();
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalWriter, DisplayStartShowsWholeRows) {
    put(1, 3, 'T', 0x07);        // page row 3
    put(1, 28, 'B', 0x07);       // page row 28
    set_display_start(con, 37);  // row 3 from its 6th scan line
    const TerminalScreen s = terminal_screen(m);
    EXPECT_EQ(s.cells[0].code, 'T');
    EXPECT_EQ(s.cells[24 * 80].code, ' ');  // the bottom row is page row 27
    set_display_start(con, 48);             // row 4 at the top: row 28 is the last
    EXPECT_EQ(terminal_screen(m).cells[24 * 80].code, 'B');
    // Row 3 more than half scrolled out: row 4 is the nearer, so a page
    // that bounces back a few lines at its end keeps its last row.
    set_display_start(con, 41);
    EXPECT_EQ(terminal_screen(m).cells[24 * 80].code, 'B');
}

// A terminal of 24 rows: which row of the 25 it leaves out.
TEST_F(TerminalWriter, TwentyFourRowsFollowTheRowThatMatters) {
    auto write_row = [&](int row, const char* text) {
        for (int i = 0; text[i]; ++i) put(1 + i, row, std::uint8_t(text[i]), 0x07);
    };
    set_cursor_shape(con, 0x20, 0x20);
    write_row(1, "-=-=-=-=-=");
    const TerminalScreen menu = terminal_screen(m);
    EXPECT_EQ(terminal_view_first(menu, nullptr, 0), 0) << "as many letters on rows 1 and 25: it stays";
    EXPECT_EQ(terminal_view_first(menu, nullptr, 1), 1);
    write_row(25, "credits 1997");
    const TerminalScreen credits = terminal_screen(m);
    EXPECT_EQ(terminal_view_first(credits, &menu, 0), 1) << "the bottom row says more";
    EXPECT_EQ(terminal_view_first(credits, &credits, 0), 0) << "nothing changed: it stays";
    write_row(1, "Title of the page, a long one");
    EXPECT_EQ(terminal_view_first(terminal_screen(m), &credits, 1), 0);
    move_cursor(con, 5, 25);
    set_cursor_shape(con, 6, 7);
    EXPECT_EQ(terminal_view_first(terminal_screen(m), &credits, 0), 1) << "the cursor's row";
    set_cursor_shape(con, 0x20, 0x20);
    // A page that scrolls: the newest row, whatever the letters say.
    const TerminalScreen top = terminal_screen(m);
    set_display_start(con, 16);
    const TerminalScreen down = terminal_screen(m);
    EXPECT_EQ(terminal_view_first(down, &top, 0), 1);
    EXPECT_EQ(terminal_view_first(top, &down, 1), 0);
}

TEST_F(TerminalWriter, TwentyFourRowsAreWrittenFromTheViewsFirstRow) {
    put(1, 1, 'T', 0x07);
    put(1, 25, 'B', 0x07);
    const TerminalScreen s = terminal_screen(m);
    std::string top, bottom;
    terminal_update(top, nullptr, s, TerminalColours::truecolor, {}, {0, 24});
    terminal_update(bottom, nullptr, s, TerminalColours::truecolor, {}, {1, 24});
    EXPECT_NE(without_our_sequences(top).find('T'), std::string::npos);
    EXPECT_EQ(top.find("\x1b[25;"), std::string::npos) << "no 25th row on a terminal of 24";
    EXPECT_EQ(bottom.find('T'), std::string::npos);
    EXPECT_NE(bottom.find("\x1b[24;1H"), std::string::npos);
    EXPECT_EQ(bottom.find("\x1b[25;"), std::string::npos);
    // Moving the view rewrites only the cells that differ on the terminal.
    std::string moved;
    terminal_update(moved, &s, s, TerminalColours::truecolor, {0, 24}, {1, 24});
    EXPECT_EQ(without_our_sequences(moved), " B") << moved;
    // A cursor on a row the view leaves out is not shown.
    move_cursor(con, 1, 25);
    set_cursor_shape(con, 6, 7);
    std::string hidden;
    terminal_update(hidden, nullptr, terminal_screen(m), TerminalColours::truecolor, {}, {0, 24});
    EXPECT_EQ(hidden.find("\x1b[?25h"), std::string::npos);
}
}  // namespace

TEST(TerminalColours, AsTheTerminalSaysItShowsThem) {
    EXPECT_EQ(terminal_colours_from("xterm-256color", "truecolor"), TerminalColours::truecolor);
    EXPECT_EQ(terminal_colours_from("xterm", "24bit"), TerminalColours::truecolor);
    EXPECT_EQ(terminal_colours_from("xterm-256color", nullptr), TerminalColours::palette256);
    EXPECT_EQ(terminal_colours_from("linux", "truecolor"), TerminalColours::palette16);
    const struct {
        std::uint32_t rgb;
        bool background;
        TerminalColours colours;
        const char* sgr;
    } cases[] = {
        {0xFF8100, true, TerminalColours::truecolor, "48;2;255;129;0"},
        {0xFF8100, true, TerminalColours::palette256, "48;5;208"},   // the cube's orange
        {0x808080, false, TerminalColours::palette256, "38;5;244"},  // a grey of the ramp, not the cube
        {0x000000, false, TerminalColours::palette256, "38;5;16"},
        {0xFF8100, true, TerminalColours::palette16, "43"},  // brown, the VGA's colour 6
        {0x0000AA, false, TerminalColours::palette16, "34"},
        {0xFFFFFF, false, TerminalColours::palette16, "97"},
        {0x5555FF, true, TerminalColours::palette16, "104"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_sgr_colour(c.rgb, c.background, c.colours), c.sgr) << std::hex << c.rgb;
}
