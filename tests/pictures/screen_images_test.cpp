// The compiled pictures as the program sees them: their sizes, and the cells
// that the menus, the marquee, the competition and the end of the program
// draw over or rely on.
#include "issue/pictures/screen_images.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Rows and columns count from 1. A row is 160 bytes, 80 cells of a character followed by its
// attribute, so row 23 column 5 lies at 22 * 160 + 4 * 2 = 3528. Nothing checks the range; callers
// must stay within the image.
std::uint8_t char_at(const ScreenImage& image, int row, int column) {
    return image.bytes[(row - 1) * 160 + (column - 1) * 2];
}

// The attribute is the odd byte after the character: 3529 for row 23 column 5.
std::uint8_t attr_at(const ScreenImage& image, int row, int column) {
    return image.bytes[(row - 1) * 160 + (column - 1) * 2 + 1];
}

// The characters of columns first..last of a row.
std::string text_at(const ScreenImage& image, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(char_at(image, row, column));
    return text;
}

// Every cell of the rows in the column range is a blank in the attribute.
void expect_blank(const ScreenImage& image, int first_row, int last_row, int first_column, int last_column,
                  std::uint8_t attribute) {
    for (int row = first_row; row <= last_row; ++row)
        for (int column = first_column; column <= last_column; ++column) {
            // Stops at the first wrong cell, so a misplaced area gives one message and not
            // hundreds. The assertion leaves this helper only; the calling test goes on.
            ASSERT_EQ(char_at(image, row, column), ' ') << "row " << row << " column " << column;
            ASSERT_EQ(attr_at(image, row, column), attribute) << "row " << row << " column " << column;
        }
}

void expect_text(const ScreenImage& image, int row, int column, std::string_view text, std::uint8_t attribute) {
    // The last column is included: 33 characters from column 4 end at column 36.
    const int last = column + static_cast<int>(text.size()) - 1;
    EXPECT_EQ(text_at(image, row, column, last), text) << "row " << row;
    for (int at = column; at <= last; ++at)
        EXPECT_EQ(attr_at(image, row, at), attribute) << "row " << row << " column " << at;
}

// Four cells at each end and 72 blanks between them fill the 80 columns. The blanks must already
// have the attribute 0x08, like the brackets.
void expect_marquee_frame(const ScreenImage& image) {
    expect_text(image, 23, 1, "---[", 0x08);
    expect_text(image, 23, 77, "]---", 0x08);
    expect_blank(image, 23, 23, 5, 76, 0x08);
}

TEST(ScreenImages, HaveTheirRowCounts) {
    const struct {
        const ScreenImage& image;
        int rows;
    } cases[] = {{main_background, 23}, {articles_background, 23}, {competition_background, 20}, {end_screen, 11}};
    for (const auto& c : cases) {
        // Checked before the other tests' kind of access makes sense: the cell helpers read
        // through this pointer without testing it.
        ASSERT_NE(c.image.bytes, nullptr);
        EXPECT_EQ(c.image.rows, c.rows);
    }
}

TEST(ScreenImages, MainBackgroundLeavesRoomForPanelMenuAndMarquee) {
    // Both rule rows may mix the line character 0xC4 with '-', and two attributes, so each cell is
    // checked against the allowed pairs and not against a fixed text.
    for (int row : {1, 12})
        for (int column = 1; column <= 80; ++column) {
            const std::uint8_t c = char_at(main_background, row, column);
            const std::uint8_t a = attr_at(main_background, row, column);
            EXPECT_TRUE(c == 0xC4 || c == '-') << "rule row " << row << " column " << column;
            EXPECT_TRUE(a == 0x07 || a == 0x0F) << "rule row " << row << " column " << column;
        }
    const std::string name = "m  o  o  n  q  u  i  l  l";
    const auto at = text_at(main_background, 11, 1, 80).find(name);
    // Without this a missing name would turn into a column number far outside the row.
    ASSERT_NE(at, std::string::npos);
    // Letters stand three columns apart, so a step of 3 lands on the letters and leaves the blanks
    // between them unchecked. The + 1 below turns the position found, counted from 0, into a
    // column.
    for (std::size_t i = 0; i < name.size(); i += 3)
        EXPECT_EQ(attr_at(main_background, 11, static_cast<int>(at + i) + 1), 0x0F);
    expect_blank(main_background, 13, 22, 1, 80, 0x08);
    expect_marquee_frame(main_background);
}

TEST(ScreenImages, ArticlesBackgroundLeavesRoomForPanelMenuAndMarquee) {
    expect_text(articles_background, 11, 27, "a r t i c l e s", 0x0B);
    for (int column = 1; column <= 80; ++column) {
        // Here only the colours of the rule are fixed; its characters are left open.
        const std::uint8_t a = attr_at(articles_background, 12, column);
        EXPECT_TRUE(a == 0x03 || a == 0x0B) << "rule column " << column;
    }
    // The same rows as in the main background, but blank in 0x07 where that one has 0x08.
    expect_blank(articles_background, 13, 22, 1, 80, 0x07);
    expect_marquee_frame(articles_background);
}

TEST(ScreenImages, CompetitionFrameHoldsOnlyTheInstructions) {
    static constexpr std::string_view line_7 =
        "Answer the following questions correctly, get the password and be the first";
    // The side borders may use any of the three shade characters 0xB0 to 0xB2, but in a single
    // attribute. The corners in row 4 and the bottom edge in row 20 merely have to be something
    // other than a blank.
    for (int row = 5; row <= 19; ++row)
        for (int column : {1, 80}) {
            const std::uint8_t c = char_at(competition_background, row, column);
            EXPECT_TRUE(c >= 0xB0 && c <= 0xB2) << "border row " << row << " column " << column;
            EXPECT_EQ(attr_at(competition_background, row, column), 0x3B) << "border row " << row;
        }
    EXPECT_NE(char_at(competition_background, 4, 1), ' ');
    EXPECT_NE(char_at(competition_background, 4, 80), ' ');
    for (int column = 1; column <= 80; ++column) EXPECT_NE(char_at(competition_background, 20, column), ' ');
    expect_text(competition_background, 7, 4, line_7, 0x02);
    // The program continues line 8 with "Type in lowercase only." from column 38.
    expect_text(competition_background, 8, 4, "to call Reredivo to recieve a cd.", 0x02);
    // From here on the blank areas are checked around the two lines of text, so that rows 6 to 19
    // are covered between the borders.
    expect_blank(competition_background, 6, 6, 2, 79, 0x0F);
    expect_blank(competition_background, 7, 7, 2, 3, 0x0F);
    // line_7 has 75 characters and starts in column 4, so it ends in column 78 and this range is
    // the single column 79.
    expect_blank(competition_background, 7, 7, 4 + static_cast<int>(line_7.size()), 79, 0x0F);
    expect_blank(competition_background, 8, 8, 2, 3, 0x0F);
    // The text above ends in column 36. Column 37 stays blank as the space before the words the
    // program adds from column 38.
    expect_blank(competition_background, 8, 8, 37, 79, 0x0F);
    // Questions and fields (rows 10-14) and the result (rows 16-17) are written here.
    expect_blank(competition_background, 9, 19, 2, 79, 0x0F);
}

TEST(ScreenImages, EndScreenSaysGoodbyeWithContacts) {
    // The mask keeps the background half of the attribute, which must be 7, light grey; the
    // foreground may vary within the logo.
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(attr_at(end_screen, row, column) & 0xF0, 0x70) << "logo band row " << row << " column " << column;
    expect_text(end_screen, 6, 3, "We hope you enjoyed reading MoonQuill issue #3. If you have any questions,", 0x03);
    expect_text(end_screen, 7, 3, "feel free to contact us via any of the following methods. We are currently", 0x03);
    expect_text(end_screen, 8, 3, "looking for writers and vga & ansi artists.", 0x03);
    // Compares characters alone; the attributes of this row are not looked at here.
    EXPECT_EQ(text_at(end_screen, 9, 1, 80), std::string(80, ' '));
    // The two rows are searched as one string, so a contact may move from one to the other without
    // failing the test.
    const std::string contacts = text_at(end_screen, 10, 1, 80) + text_at(end_screen, 11, 1, 80);
    for (const char* value : {"moon.quill@example.org", "#moonquill", "irc.example.net", "(02) 5550 1997"})
        EXPECT_NE(contacts.find(value), std::string::npos) << value;
    // One cell near the start of each contact row stands for its colour; the rest of the row is
    // free to differ.
    EXPECT_EQ(attr_at(end_screen, 10, 3), 0x03);
    EXPECT_EQ(attr_at(end_screen, 11, 3), 0x03);
}

}  // namespace
