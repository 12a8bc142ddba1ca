// The picture compiler: what its reader accepts and refuses, and that its
// layout rules hold the checked-in pictures and catch a change to a cell the
// program relies on.
#include <gtest/gtest.h>

#include <string>

#include "tools/picc/layout_rules.h"
#include "tools/picc/pic_reader.h"

namespace {

// An empty list gives an empty string, so comparing the result with "" checks for success and
// prints the messages when it fails.
std::string all_errors(const std::vector<std::string>& errors) {
    std::string text;
    for (const auto& e : errors) text += e + "\n";
    return text;
}

// The source mixes the forms a key can take: colour names with a background, a hexadecimal value,
// and a lone foreground. The blank line after the first character row counts as row 2, which is
// why the colour layer has two rows as well.
TEST(PicReader, ReadsKeysGlyphsAndShortRows) {
    const PictureRead read = read_picture("t.pic",
                                          "# a comment\n"
                                          "picture sample\n"
                                          "key a lightcyan on cyan   shaded\n"
                                          "key b 0x1F\n"
                                          "key c yellow\n"
                                          "[characters]\n"
                                          "█─☺▒\n"
                                          "\n"
                                          "[colours]\n"
                                          "abc\n"
                                          "b\n");
    ASSERT_EQ(all_errors(read.errors), "");
    const Picture& p = read.picture;
    EXPECT_EQ(p.name, "sample");
    ASSERT_EQ(p.rows, 2);
    // Glyphs are given in UTF-8 but stored as code page 437 bytes, so each takes one cell whatever
    // its length in the source.
    EXPECT_EQ(p.char_at(1, 1), 0xDB);
    EXPECT_EQ(p.char_at(1, 2), 0xC4);
    EXPECT_EQ(p.char_at(1, 3), 0x01);
    EXPECT_EQ(p.char_at(1, 4), 0xB1);
    EXPECT_EQ(p.char_at(1, 5), ' ');  // short rows are padded with blanks
    EXPECT_EQ(p.char_at(2, 80), ' ');
    // The background goes in the high four bits and the foreground in the low ones: cyan is 3 and
    // lightcyan 11, giving 0x3B. The trailing word "shaded" leaves the value alone.
    EXPECT_EQ(p.attr_at(1, 1), 0x3B);
    EXPECT_EQ(p.attr_at(1, 2), 0x1F);
    // With no background named it is black, so yellow gives 0x0E.
    EXPECT_EQ(p.attr_at(1, 3), 0x0E);
    EXPECT_EQ(p.attr_at(1, 80), 0x0E);  // the last key carries on
    EXPECT_EQ(p.attr_at(2, 40), 0x1F);
}

TEST(PicReader, RefusesBrokenSources) {
    const std::string head = "picture sample\nkey a 0x07\n[characters]\n";
    const struct {
        // The message is the part of the error text that must appear. A source may break more than
        // one rule, so further errors do not fail the case.
        const char* what;
        std::string source;
        const char* message;
    } cases[] = {
        {"a row of 81 cells", head + std::string(81, 'x') + "\n[colours]\na\n", "t.pic:4: row 1 is 81 cells long"},
        {"a character outside code page 437", head + "ab€\n[colours]\na\n", "t.pic:4: column 3: '€' (U+20AC) is not"},
        {"a tab", head + "a\tb\n[colours]\na\n", "t.pic:4: column 2: a tab"},
        {"malformed UTF-8", head + "a\xC3(\n[colours]\na\n", "t.pic:4: not valid UTF-8 at byte 2"},
        {"an undefined colour key", head + "x\n[colours]\naz\n",
         "t.pic:6: column 2: colour key 'z' (U+007A) is not defined"},
        {"a blank colour key", head + "x\n[colours]\na a\n", "t.pic:6: column 2: a blank"},
        {"layers of different height", head + "x\ny\n[colours]\na\n",
         "the character layer has 2 rows but the colour layer has 1"},
        {"no colour layer", head + "x\n", "no [colours] section"},
        {"no name", "key a 0x07\n[characters]\nx\n[colours]\na\n", "no 'picture NAME' line"},
        {"a bad attribute", "picture p\nkey a 0xZ1\n[characters]\n", "t.pic:2: '0xZ1' is neither"},
        {"a bright background", "picture p\nkey a white on yellow\n[characters]\n", "t.pic:2: background 'yellow'"},
    };
    for (const auto& c : cases) {
        const std::string errors = all_errors(read_picture("t.pic", c.source).errors);
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ":\n" << errors;
    }
}

// PICTURE_DIR is a string set by the build, so the pictures are found whatever directory the test
// runs in, as long as that path is absolute.
PictureRead checked_in(const std::string& name) {
    return read_picture_file(std::string(PICTURE_DIR) + "/" + name + ".pic");
}

TEST(LayoutRules, HoldForTheCheckedInPictures) {
    for (const char* name : {"main_background", "articles_background", "competition_background", "end_screen"}) {
        const PictureRead read = checked_in(name);
        // An assertion, so that the layout rules are not tried on a picture that was not read
        // properly.
        ASSERT_EQ(all_errors(read.errors), "") << name;
        EXPECT_EQ(read.picture.rows, required_rows(name));
        EXPECT_EQ(all_errors(check_layout(read.picture)), "") << name;
    }
}

TEST(LayoutRules, CatchAChangedCellWhereTheProgramDraws) {
    const struct {
        const char* picture;
        int row, column;
        // What the cell is changed to. Some cases change just one half of it: at row 9 column 80
        // the shade 0xB1 is still allowed and the attribute 0x3F alone is wrong, while at row 7
        // column 3 only the case of a letter differs.
        std::uint8_t ch, attr;
        const char* message;
    } cases[] = {
        {"main_background", 13, 5, 0xB1, 0x08, "row 13 column 5: the menus draw here"},
        {"main_background", 22, 80, ' ', 0x07, "row 22 column 80: the menus draw here: blank in 0x08"},
        {"main_background", 23, 4, '(', 0x08, "row 23 column 4: expected \"---[\""},
        {"main_background", 23, 40, '*', 0x08, "row 23 column 40: the marquee runs here"},
        {"main_background", 1, 10, '=', 0x07, "row 1 column 10: a rule line"},
        {"articles_background", 11, 27, 'A', 0x0B, "row 11 column 27: expected \"a r t i c l e s\""},
        {"articles_background", 15, 1, ' ', 0x08, "row 15 column 1: the menus draw here: blank in 0x07"},
        {"competition_background", 12, 40, 0xB0, 0x0F, "row 12 column 40: inside the frame"},
        {"competition_background", 9, 80, 0xB1, 0x3F, "row 9 column 80: a shaded border cell in 0x3B"},
        {"competition_background", 8, 36, '!', 0x02, "row 8 column 36: expected \"to call Reredivo"},
        {"end_screen", 7, 3, 'F', 0x03, "row 7 column 3: expected \"feel free"},
        {"end_screen", 2, 20, 0xDB, 0x0B, "row 2 column 20: the logo is white and dark grey on light grey"},
        {"end_screen", 9, 1, '-', 0x07, "row 9 column 1: a blank row"},
    };
    for (const auto& c : cases) {
        // Read afresh for each case, so that one changed cell is the picture's sole difference
        // from the checked-in one.
        PictureRead read = checked_in(c.picture);
        ASSERT_EQ(all_errors(read.errors), "");
        // Rows and columns count from 1, as in the messages. The error names the changed cell even
        // inside a longer text: the '(' in column 4 is reported there, though "---[" starts in
        // column 1.
        read.picture.char_at(c.row, c.column) = c.ch;
        read.picture.attr_at(c.row, c.column) = c.attr;
        const std::string errors = all_errors(check_layout(read.picture));
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.picture << ":\n" << errors;
    }
}

TEST(LayoutRules, RefuseAWrongRowCountOrName) {
    PictureRead read = checked_in("end_screen");
    // Changes the count alone and leaves the cells as they are. It goes back to 11 before the name
    // is altered, so that the second check has the name as its one fault.
    read.picture.rows = 10;
    EXPECT_NE(all_errors(check_layout(read.picture)).find("end_screen has 10 rows; it must have 11"),
              std::string::npos);
    read.picture.rows = 11;
    // The name selects the rules, so an unknown one must be reported and not pass for want of
    // rules to break.
    read.picture.name = "end_scren";
    EXPECT_NE(all_errors(check_layout(read.picture)).find("no picture is called 'end_scren'"), std::string::npos);
}

}  // namespace
