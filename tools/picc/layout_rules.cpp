/*
 * Checks a finished picture against the fixed layout its name calls for and returns the broken
 * rules as messages. check_layout looks the name up in a table, compares the row count, and only
 * then runs that picture's check function, which states its rules through a Checker. The Checker
 * reads cells by row and column, both counted from 1, and gathers messages in a list, so one run
 * can report several broken rules. The row count has to be tested first because the check
 * functions address fixed rows without testing that they exist.
 */
#include "tools/picc/layout_rules.h"

#include <cstdio>
#include <functional>
#include <set>

#include "tools/picc/source_text.h"
#include "video/cp437.h"

namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t rule_dash = 0xC4;                   // ─
const std::set<std::uint8_t> shades = {0xB0, 0xB1, 0xB2};  // ░ ▒ ▓

std::string hex(std::uint8_t attribute) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", attribute);
    return text;
}

std::string glyph(std::uint8_t code) { return "'" + std::string(cp437_utf8(code)) + "'"; }

// Space, 0x00 and 0xFF draw nothing, so rules that use this test can ignore the foreground colour
// of such cells, where it cannot be seen.
bool is_glyph(std::uint8_t code) { return code != blank && code != 0x00 && code != 0xFF; }

class Checker {
public:
    explicit Checker(const Picture& picture) : picture_(picture) {}

    std::vector<std::string> errors;

    // Characters and colours of one row stand on different source lines, so the message gives
    // both. Row counts from 1 and the line lists from 0, hence the - 1; both lists need an entry
    // for every row, which the reader provides.
    void fail(int row, int column, const std::string& rule) {
        const int line = picture_.char_lines[row - 1];
        const int colour_line = picture_.colour_lines[row - 1];
        errors.push_back(picture_.source + ":" + std::to_string(line) + ": row " + std::to_string(row) + " column " +
                         std::to_string(column) + ": " + rule + "; found " + glyph(picture_.char_at(row, column)) +
                         " in " + hex(picture_.attr_at(row, column)) + " (colours on line " +
                         std::to_string(colour_line) + ")");
    }

    // Every cell of row, columns first to last, must satisfy the test.
    void each(int row, int first, int last, const std::string& rule,
              const std::function<bool(std::uint8_t, std::uint8_t)>& test) {
        // The test receives the character first and the attribute second. Passing the same column
        // as first and last checks a single cell, and a range whose first exceeds its last passes
        // without testing anything.
        for (int column = first; column <= last; ++column)
            if (!test(picture_.char_at(row, column), picture_.attr_at(row, column))) {
                fail(row, column, rule);
                return;  // one message a row is enough to find the spot
            }
    }

    // Compares characters and attributes cell by cell, and spaces inside the expected text must
    // carry the attribute too. There is no check against the right edge, so the caller has to
    // choose a column where the whole text fits in the row. Only the first differing cell is
    // reported.
    void text(int row, int column, std::string_view expected, std::uint8_t attribute) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int at = column + static_cast<int>(i);
            if (picture_.char_at(row, at) != static_cast<std::uint8_t>(expected[i]) ||
                picture_.attr_at(row, at) != attribute) {
                fail(row, at,
                     "expected \"" + std::string(expected) + "\" from column " + std::to_string(column) + " in " +
                         hex(attribute));
                return;
            }
        }
    }

    void blank_rows(int first, int last, std::uint8_t attribute) {
        for (int row = first; row <= last; ++row)
            each(row, 1, picture_columns, "the menus draw here: blank in " + hex(attribute),
                 [&](std::uint8_t c, std::uint8_t a) { return c == blank && a == attribute; });
    }

    // The brackets take columns 1 to 4 and 77 to 80, which leaves 72 cells between them: 4 + 72 +
    // 4 = 80.
    void marquee_frame(int row) {
        text(row, 1, "---[", 0x08);
        text(row, 77, "]---", 0x08);
        each(row, 5, 76, "the marquee runs here: blank in 0x08",
             [](std::uint8_t c, std::uint8_t a) { return c == blank && a == 0x08; });
    }

    // Column where text starts in row, or 0.
    int find(int row, std::string_view wanted) const {
        // The last start tried is the one where the text ends exactly in column 80; a text of 4
        // characters is tried up to column 77. Colours play no part here, so a caller can tell a
        // missing text from one in the wrong colour.
        for (int column = 1; column + static_cast<int>(wanted.size()) - 1 <= picture_columns; ++column) {
            bool match = true;
            for (std::size_t i = 0; i < wanted.size() && match; ++i)
                match = picture_.char_at(row, column + static_cast<int>(i)) == static_cast<std::uint8_t>(wanted[i]);
            if (match) return column;
        }
        return 0;
    }

    // The text must stand somewhere in one of the rows, its glyphs in the attribute.
    void text_somewhere(int first_row, int last_row, std::string_view wanted, std::uint8_t attribute) {
        // The first row that contains the text decides the outcome. If its colour is wrong there,
        // that is reported and later rows are not searched for a better copy. Blanks within the
        // text may have any colour, unlike in text().
        for (int row = first_row; row <= last_row; ++row)
            if (int column = find(row, wanted)) {
                for (std::size_t i = 0; i < wanted.size(); ++i) {
                    const int at = column + static_cast<int>(i);
                    if (is_glyph(picture_.char_at(row, at)) && picture_.attr_at(row, at) != attribute)
                        return fail(row, at, "\"" + std::string(wanted) + "\" is written in " + hex(attribute));
                }
                return;
            }
        fail(first_row, 1,
             "\"" + std::string(wanted) + "\" must stand in rows " + std::to_string(first_row) + " to " +
                 std::to_string(last_row));
    }

private:
    // Held by reference, so the picture must outlive the Checker; in check_layout it is the
    // caller's argument and does.
    const Picture& picture_;
};

void check_main_background(Checker& check) {
    for (int row : {1, 12})
        check.each(
            row, 1, picture_columns, "a rule line of '─' and '-' in light grey or white",
            [](std::uint8_t c, std::uint8_t a) { return (c == rule_dash || c == '-') && (a == 0x07 || a == 0x0F); });
    // The high four bits of an attribute are the background, so 0x3F (white on cyan) passes and
    // 0x1F (white on blue) fails. Row 11 falls under this rule and must also hold the title
    // checked next, at any column.
    for (int row = 2; row <= 11; ++row)
        check.each(row, 1, picture_columns, "the logo stands on black or cyan",
                   [](std::uint8_t, std::uint8_t a) { return (a & 0xF0) == 0x00 || (a & 0xF0) == 0x30; });
    check.text_somewhere(11, 11, "m  o  o  n  q  u  i  l  l", 0x0F);
    check.blank_rows(13, 22, 0x08);
    check.marquee_frame(23);
}

void check_articles_background(Checker& check) {
    // Magenta, blue and yellow shades on black, blue, magenta or brown.
    static const std::set<int> foregrounds = {0, 1, 5, 6, 9, 13, 14};
    // Both sets are static so that the lambda below can use them without a capture. An attribute
    // of 0x5E splits into background 5 and foreground 14 and passes; 0x3E fails on its background.
    static const std::set<int> backgrounds = {0, 1, 5, 6};
    for (int row = 1; row <= 10; ++row)
        check.each(row, 1, picture_columns, "the picture keeps to magenta, blue and yellow shades",
                   [](std::uint8_t c, std::uint8_t a) {
                       return backgrounds.count(a >> 4) && (!is_glyph(c) || foregrounds.count(a & 0x0F));
                   });
    check.text(11, 27, "a r t i c l e s", 0x0B);
    check.each(12, 1, picture_columns, "a rule line in cyan or light cyan",
               [](std::uint8_t c, std::uint8_t a) { return is_glyph(c) && (a == 0x03 || a == 0x0B); });
    check.blank_rows(13, 22, 0x07);
    check.marquee_frame(23);
}

void check_competition_background(Checker& check) {
    // The texts are compared character for character, spelling included, so a change here needs
    // the same change in the picture source.
    static constexpr std::string_view line_7 =
        "Answer the following questions correctly, get the password and be the first";
    static constexpr std::string_view line_8 = "to call Reredivo to recieve a cd.";
    for (int column : {1, 80})
        check.each(4, column, column, "the frame's top bar reaches from column 1 to 80",
                   [](std::uint8_t c, std::uint8_t) { return is_glyph(c); });
    // Each side is a separate call, so a row with both borders broken gives two messages. Only the
    // border cells of row 5 are tested; the blank interior starts at row 6.
    for (int row = 5; row <= 19; ++row)
        for (int column : {1, 80})
            check.each(row, column, column, "a shaded border cell in 0x3B",
                       [](std::uint8_t c, std::uint8_t a) { return shades.count(c) && a == 0x3B; });
    check.each(20, 1, picture_columns, "the frame's bottom bar fills the row",
               [](std::uint8_t c, std::uint8_t) { return is_glyph(c); });
    check.text(7, 4, line_7, 0x02);
    check.text(8, 4, line_8, 0x02);
    // The questions, fields and result are written over the inside of the frame.
    const auto inside_blank = [](std::uint8_t c, std::uint8_t a) { return c == blank && a == 0x0F; };
    const std::string rule = "inside the frame: blank in 0x0F";
    for (int row = 6; row <= 19; ++row) {
        if (row == 7) {
            check.each(row, 2, 3, rule, inside_blank);
            // The blank part starts right after the text: line_7 has 75 characters from column 4
            // to 78, leaving only column 79, while line_8 has 33 and leaves columns 37 to 79.
            check.each(row, 4 + static_cast<int>(line_7.size()), 79, rule, inside_blank);
        } else if (row == 8) {
            check.each(row, 2, 3, rule, inside_blank);
            check.each(row, 4 + static_cast<int>(line_8.size()), 79, rule, inside_blank);
        } else {
            check.each(row, 2, 79, rule, inside_blank);
        }
    }
}

void check_end_screen(Checker& check) {
    static constexpr std::string_view farewell[] = {
        "We hope you enjoyed reading MoonQuill issue #3. If you have any questions,",
        "feel free to contact us via any of the following methods. We are currently",
        "looking for writers and vga & ansi artists.",
    };
    for (int row = 1; row <= 5; ++row)
        check.each(row, 1, picture_columns, "the logo is white and dark grey on light grey",
                   [](std::uint8_t c, std::uint8_t a) {
                       return (a & 0xF0) == 0x70 && (!is_glyph(c) || (a & 0x0F) == 0x0F || (a & 0x0F) == 0x08);
                   });
    // Only the character is tested, so the blank cells around the farewell may have any attribute.
    const auto is_blank = [](std::uint8_t c, std::uint8_t) { return c == blank; };
    for (int row = 6; row <= 8; ++row) {
        const std::string_view line = farewell[row - 6];
        check.each(row, 1, 2, "blank before the farewell", is_blank);
        check.text(row, 3, line, 0x03);
        check.each(row, 3 + static_cast<int>(line.size()), picture_columns, "blank after the farewell", is_blank);
    }
    check.each(9, 1, picture_columns, "a blank row", is_blank);
    for (int row = 10; row <= 11; ++row) {
        check.each(row, 1, 2, "the contact lines start in column 3", is_blank);
        check.each(row, 3, 3, "a contact line starts with its cyan label",
                   [](std::uint8_t c, std::uint8_t a) { return is_glyph(c) && a == 0x03; });
        // This rule alone would accept light cyan or a blank in column 3; the call before it
        // narrows that cell to a visible cyan character. The values looked up afterwards may stand
        // in either of the two rows.
        check.each(row, 3, picture_columns, "contact lines are cyan labels and light cyan values",
                   [](std::uint8_t c, std::uint8_t a) { return !is_glyph(c) || a == 0x03 || a == 0x0B; });
    }
    for (std::string_view value : {"moon.quill@example.org", "#moonquill", "irc.example.net", "(02) 5550 1997"})
        check.text_somewhere(10, 11, value, 0x0B);
}

// Ties a name to its row count and check function. The row count must be at least the highest row
// the function touches, or the cell lookups would run past the picture.
struct Layout {
    std::string_view name;
    int rows;
    void (*check)(Checker&);
};

constexpr Layout layouts[] = {
    {"main_background", 23, check_main_background},
    {"articles_background", 23, check_articles_background},
    {"competition_background", 20, check_competition_background},
    {"end_screen", 11, check_end_screen},
};

const Layout* find_layout(std::string_view name) {
    for (const Layout& layout : layouts)
        if (layout.name == name) return &layout;
    return nullptr;
}

}  // namespace

// The 0 for an unknown name cannot be confused with a layout, since each table entry has at least
// 11 rows.
int required_rows(std::string_view picture_name) {
    const Layout* layout = find_layout(picture_name);
    return layout ? layout->rows : 0;
}

std::vector<std::string> check_layout(const Picture& picture) {
    const Layout* layout = find_layout(picture.name);
    // The names in this message are written out by hand and must be kept in step with the layouts
    // table.
    if (!layout)
        return {picture.source + ":1: no picture is called '" + picture.name +
                "'; the program shows main_background, articles_background, competition_background and end_screen"};
    if (picture.rows != layout->rows)
        return {picture.source + ":1: " + picture.name + " has " + std::to_string(picture.rows) +
                " rows; it must have " + std::to_string(layout->rows)};
    Checker check(picture);
    layout->check(check);
    return check.errors;
}
