/*
 * Loads articles from small libraries written for each test and checks what reaches the text page.
 * The loader searches the library from its start for the marker line, then passes the text on to
 * the renderer token by token until the first token on the row given by the line count, or the end
 * of the file. The cursor, the attribute and the highest row start afresh with each article, but
 * the renderer's parser state is carried over from one to the next. The page is marked before each
 * test, so untouched cells can be told from drawn ones.
 */
#include "zine/reader/article_library.h"

#include <gtest/gtest.h>

#include "console/runtime.h"
#include "tests/reader/reader_fixture.h"

namespace {

class ArticleLibraryTest : public ReaderTest {
protected:
    ArticleLibraryTest() { mark_memory(); }

    // Writes the library and loads one article from it.
    void load(const std::string& library, const std::string& key, int line_count) {
        write_file(article_library_file_name, library);
        load_article(con, reader.ansi, {marker(key), std::int16_t(line_count)});
    }

    ScratchDir dir;
};

// The row is tested after a token, not before it, so "ij " is still drawn on row 3 and "kl" is
// not. The cursor stays behind the blank, at column 4.
TEST_F(ArticleLibraryTest, StopsAfterTheFirstTokenOfTheLastRow) {
    load(marker("A") + "\r\nab cd\r\nef gh\r\nij kl\r\n", "A", 3);
    EXPECT_EQ(page_row(1), "ab cd");
    EXPECT_EQ(page_row(2), "ef gh");
    EXPECT_EQ(page_row(3), "ij ");  // the blank after the word is drawn too
    EXPECT_EQ(reader.ansi.highest_row, 3);
    EXPECT_EQ(reader.ansi.row, 3);
    EXPECT_EQ(reader.ansi.column, 4);
}

TEST_F(ArticleLibraryTest, LineCountZeroOrLessDrawsNothing) {
    for (int count : {0, -5}) {
        load(marker("A") + "\r\nab\r\n", "A", count);
        EXPECT_EQ(page_row(1), "");
        EXPECT_EQ(reader.ansi.highest_row, 0);
    }
}

TEST_F(ArticleLibraryTest, ALineCountTooLargeRunsIntoTheNextArticle) {
    load(marker("A") + "\r\nab\r\n" + marker("B") + "\r\ncd\r\n", "A", 5);
    EXPECT_EQ(page_row(1), "ab");
    // A marker is plain text to the drawing loop, which looks only at rows and the end of the
    // file.
    EXPECT_EQ(page_row(2), marker("B"));
    EXPECT_EQ(page_row(3), "cd");
    EXPECT_EQ(reader.ansi.highest_row, 3);  // the end of the file came first
}

// The renderer would take this byte as a move to the top left, and "cd" would overwrite "ab". The
// loader therefore has to remove it first.
TEST_F(ArticleLibraryTest, FormFeedIsDropped) {
    load(marker("A") +
             "\r\nab\x0c"
             "cd\x0c\r\n",
         "A", 9);
    EXPECT_EQ(page_row(1), "abcd");
    EXPECT_EQ(reader.ansi.highest_row, 1);
}

// The renderer draws byte 26 as a glyph, so it is the loader that must stop here, both while
// drawing and while searching.
TEST_F(ArticleLibraryTest, Byte26EndsTheFile) {
    load(marker("A") +
             "\r\nab\r\ncd\x1a"
             "ef\r\ngh\r\n",
         "A", 9);
    EXPECT_EQ(page_row(2), "cd");
    EXPECT_EQ(page_row(3), "");
    EXPECT_EQ(reader.ansi.highest_row, 2);

    // Markers after it are never found.
    mark_memory();
    load(marker("A") + "\r\nab\x1a\r\n" + marker("B") + "\r\ncd\r\n", "B", 9);
    EXPECT_NE(page_row(1).find("missing"), std::string::npos);
}

TEST_F(ArticleLibraryTest, LoneLfMovesDownWithoutGoingBack) {
    load(marker("A") + "\r\nab\ncd\r\nef\r\n", "A", 9);
    EXPECT_EQ(page_row(1), "ab");
    // The two dots are marks: the LF went down from column 3, so "cd" starts there.
    EXPECT_EQ(page_row(2), "..cd");
    EXPECT_EQ(page_row(3), "ef");
    EXPECT_EQ(reader.ansi.highest_row, 3);
}

TEST_F(ArticleLibraryTest, CrAloneEndsALine) {
    load(marker("A") + "\rab\rcd\r", "A", 9);
    EXPECT_EQ(page_row(1), "ab");
    EXPECT_EQ(page_row(2), "cd");
}

// The 80th character already wraps to row 2, and the line end then moves on to row 3.
TEST_F(ArticleLibraryTest, An80CharacterLineIsFollowedByAnEmptyRow) {
    load(marker("A") + "\r\n" + std::string(80, 'x') + "\r\nyz\r\n", "A", 3);
    EXPECT_EQ(page_row(1), std::string(80, 'x'));
    EXPECT_EQ(page_row(2), "");
    EXPECT_EQ(page_row(3), "yz");
    EXPECT_EQ(reader.ansi.highest_row, 3);
}

TEST_F(ArticleLibraryTest, MarkerMustMatchTheWholeLine) {
    // The first three candidates fail by a trailing blank, a leading "x" and a lower-case letter.
    // Of the two exact ones the first wins.
    std::string library = marker("A") + " \r\nwrong\r\n" + "x" + marker("A") + "\r\nwrong\r\n" + marker("a") +
                          "\r\nwrong\r\n" + marker("A") + "\r\nfirst\r\n" + marker("A") + "\r\nsecond\r\n";
    load(library, "A", 1);
    EXPECT_EQ(page_row(1), "first");
    // Every article is searched from the start of the file.
    load(library, "A", 1);
    EXPECT_EQ(page_row(1), "first");
}

TEST_F(ArticleLibraryTest, LongMarkerLinesCompareOnTheirFirst255Bytes) {
    std::string long_key(300, 'K');
    // The 45 bytes beyond the limit are skipped with the marker line and not drawn as text.
    write_file(article_library_file_name, long_key + "\r\nbody\r\n");
    load_article(con, reader.ansi, {long_key.substr(0, 255), 1});
    EXPECT_EQ(page_row(1), "body");
}

TEST_F(ArticleLibraryTest, LineEndKeepsTheBackgroundButAnEmptyLineClearsIt) {
    load(marker("A") + "\r\n\x1b[44mab\r\ncd\r\n\r\nef\r\n", "A", 4);
    EXPECT_EQ(attr_at(1, 2), 0x17);  // the line-end move leaves the colour alone
    EXPECT_EQ(page_row(3), "");
    EXPECT_EQ(page_row(4), "ef");
    EXPECT_EQ(attr_at(1, 4), 0x07);  // the empty line's CR and LF went through the renderer
    EXPECT_EQ(reader.ansi.highest_row, 4);
}

// The empty line's LF leaves row 2 before a token has been drawn on it, so the loader goes on. The
// next token is the marker of B on row 3, which is past the count and ends the article.
TEST_F(ArticleLibraryTest, EmptyLastLineDrawsTheNextMarker) {
    load(marker("A") + "\r\nab\r\n\r\n" + marker("B") + "\r\ncd\r\n", "A", 2);
    EXPECT_EQ(page_row(3), marker("B"));
    EXPECT_EQ(reader.ansi.highest_row, 3);
}

// The word has 300 bytes. The 45 past the limit are dropped, not drawn as a second token, so no
// "y" follows on row 4.
TEST_F(ArticleLibraryTest, TokensHoldAtMost255Bytes) {
    load(marker("A") + "\r\n" + std::string(255, 'x') + std::string(45, 'y') + "\r\nz\r\n", "A", 9);
    EXPECT_EQ(page_row(4), std::string(15, 'x'));  // 80 + 80 + 80 + 15
    EXPECT_EQ(page_row(5), "z");
}

TEST_F(ArticleLibraryTest, StartsInGreyOnBlackAtTheTopLeft) {
    // Attribute, cursor and row count are all set to wrong values here, and the load has to reset
    // each of them.
    set_text_attribute(con, 0x9C);
    ansi_move_to(reader.ansi, 40, 40);
    reader.ansi.highest_row = 99;
    load(marker("A") + "\r\nab\r\n", "A", 1);
    EXPECT_EQ(char_at(1, 1), 'a');
    EXPECT_EQ(attr_at(1, 1), 0x07);
    EXPECT_EQ(reader.ansi.highest_row, 1);
}

// Article A stops inside its sequence, with "1;33" collected. The first byte of B's text, "m",
// completes it, so it is not drawn and "cd" appears in bold yellow, 8 + 6 = 0x0E.
TEST_F(ArticleLibraryTest, ASequenceCutOffCarriesIntoTheNextArticle) {
    std::string library = marker("A") + "\r\nab\x1b[1;33\r\n" + marker("B") + "\r\nmcd\r\n";
    load(library, "A", 1);
    EXPECT_EQ(reader.ansi.state, AnsiParserState::sequence);
    load(library, "B", 1);
    EXPECT_EQ(page_row(1), "cd");
    EXPECT_EQ(attr_at(1, 1), 0x0E);  // the "m" finished the sequence of article A
}

TEST_F(ArticleLibraryTest, AMissingMarkerShowsANote) {
    ansi_write(reader.ansi, "\x1b[3");  // even with a sequence left open
    load(marker("A") + "\r\nab\r\n", "Z", 20);
    std::string note = "This article (" + marker("Z") + ") is missing from mq-03.004.";
    EXPECT_EQ(row_text(1).substr(0, note.size() + 1), note + ".");  // and the mark after it
    EXPECT_EQ(reader.ansi.highest_row, 1);
    // The library must be closed on this path too, where no article was found.
    EXPECT_EQ(m.files.open_count(), 0);
}

TEST_F(ArticleLibraryTest, FileErrorsAreRuntimeErrors) {
    try {
        // No library has been written yet, so opening it fails with the DOS code for a file not
        // found.
        load_article(con, reader.ansi, {marker("A"), 5});
        FAIL() << "no error for a missing library";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, 2);
    }
    write_file(article_library_file_name, marker("A") + "\r\nab\r\n");
    // The file is now present and complete, so only this injected failure can raise the error, and
    // its code must come through unchanged.
    m.files.fail_next(DosOp::read, 30);
    try {
        load_article(con, reader.ansi, {marker("A"), 5});
        FAIL() << "no error for a failed read";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, 30);
    }
}

// With a count of 1 the loader stops after "ab ", well before the end of the file, and still has
// to close it.
TEST_F(ArticleLibraryTest, ClosesTheLibraryAfterEachArticle) {
    load(marker("A") + "\r\nab cd ef\r\n", "A", 1);
    EXPECT_EQ(m.files.open_count(), 0);
}

}  // namespace
