/*
 * Checks the two steps that turn article sources into a library: converting a line of UTF-8 to
 * code page 437, and checking a whole article against its line count. The conversion tests need no
 * files. The article tests write a small library of two articles, run check_article on the first
 * and look at its verdict, its row count and its explanation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"
#include "tools/articles/article_sources.h"
#include "tools/articles/library_check.h"
#include "zine/reader/article_library.h"

namespace {

// Escapes are read from left to right. A backslash and "e" give the escape byte, while two
// backslashes give one and leave the "e" after them as a letter. Symbols such as the heart become
// codes below 32, which the renderer draws as glyphs.
TEST(ArticleSourceLine, ConvertsToCodePage437) {
    struct Case {
        const char* utf8;
        std::string cp437;
    } cases[] = {
        {"\\e[1;33mHi\\e[0m", "\x1b[1;33mHi\x1b[0m"},
        {"C:\\\\MQ>", "C:\\MQ>"},
        {"\\\\e", "\\e"},
        {"╔═■░▓█ é·∙", "\xC9\xCD\xFE\xB0\xB2\xDB \x82\xFA\xF9"},
        {"☺♥♫", "\x01\x03\x0E"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(convert_source_line(c.utf8), c.cp437) << c.utf8;
}

// Having a code in page 437 is not enough: the note, the arrow and the bullet have one, but it is
// a byte that the loader or the renderer acts on.
TEST(ArticleSourceLine, RejectsWhatCannotBeDrawn) {
    const char* bad[] = {
        "a\\n",    // no such escape
        "end\\",   // lone backslash
        "la ♪",    // code 13 would end the line
        "go →",    // code 26 would end the file
        "• item",  // code 7 would ring the bell
        "€5",      // not in code page 437
        "a\tb",    // a raw tab
    };
    for (const char* line : bad) EXPECT_THROW(convert_source_line(line), std::runtime_error) << line;
}

class ArticleCheckTest : public ::testing::Test {
protected:
    ArticleCheckTest() {
        std::filesystem::create_directories("library");
        std::filesystem::create_directories("scratch");
    }

    // Builds the library with a second article behind the one checked, so that text follows it as
    // in a full library. The line count is given apart from the lines, which lets a test make them
    // disagree.
    ArticleCheck check(std::vector<std::string> lines, int line_count) {
        ArticleSource a;
        a.marker =
            "\xFE"
            "A\xFE";
        a.line_count = line_count;
        a.present = true;
        a.lines = std::move(lines);
        ArticleSource next = a;
        next.marker =
            "\xFE"
            "B\xFE";
        next.lines = {"next article"};
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before check_article runs.
        std::ofstream("library/" + std::string(article_library_file_name), std::ios::binary)
            << article_bytes(a) << article_bytes(next);
        return check_article(a, "library", "scratch");
    }

    ScratchDir dir;
};

TEST_F(ArticleCheckTest, PassesAnArticleThatFillsItsLineCount) {
    // On the last row only the first token is drawn. The last line here has no blank, so that
    // token is the whole line.
    ArticleCheck c = check({"\x1b[0mtwo words", "", "\xCD\xCD\xCD\xCD"}, 3);
    EXPECT_TRUE(c.ok) << c.problem;
    EXPECT_EQ(c.own_rows, 3);
}

TEST_F(ArticleCheckTest, FailsALastLineThatIsCutOff) {
    // Row 2 is the last, so "two " is drawn and "words" is lost.
    ArticleCheck c = check({"one", "two words"}, 2);
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.problem.find("cut off"), std::string::npos) << c.problem;
    // After an empty line the row is reached by the empty line's own LF, so
    // a colour code that ends the token there leaves nothing of the last line.
    ArticleCheck after_empty = check({"one", "", "\x1b[1;34m\xCD\xCD"}, 3);
    EXPECT_FALSE(after_empty.ok);
}

TEST_F(ArticleCheckTest, FailsTooManyOrTooFewRows) {
    // The empty last line sends its own LF, which takes the cursor to row 4.
    ArticleCheck extra = check({"one", "two", ""}, 3);
    EXPECT_FALSE(extra.ok);
    EXPECT_EQ(extra.own_rows, 4);
    // The 80th character wraps, so two lines take three rows.
    ArticleCheck wide = check({"one", std::string(80, 'x')}, 2);
    EXPECT_FALSE(wide.ok);
    EXPECT_EQ(wide.own_rows, 3);
    ArticleCheck short_one = check({"one"}, 2);
    EXPECT_FALSE(short_one.ok);
    EXPECT_EQ(short_one.own_rows, 1);
}

TEST_F(ArticleCheckTest, FailsAnArticleLeftInsideASequence) {
    // The rows fit the count, but the sequence has no final byte and would take in bytes of the
    // next article.
    ArticleCheck c = check({"one", "two\x1b[1;3"}, 2);
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.problem.find("escape sequence"), std::string::npos) << c.problem;
}

}  // namespace
