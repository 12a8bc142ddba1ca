#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "console/runtime.h"
#include "tests/reader/reader_fixture.h"
#include "zine/reader/article_library.h"
#include "zine/reader/font_bank.h"
#include "zine/reader/viewer.h"

namespace {

// A bank in which every glyph byte of font k is k + 1 and the bytes between
// fonts are 0xEE, so a glyph read back names the bytes it came from.
std::string font_bank_bytes() {
    std::string bank(18496 + 3584, '\xEE');
    const std::uint32_t offsets[] = {0, 3584, 7312, 11040, 14768, 18496};
    for (int k = 0; k < 6; ++k) std::fill_n(bank.begin() + offsets[k], 3584, char(k + 1));
    return bank;
}

class FontSwitchingTest : public ReaderTest {
protected:
    FontSwitchingTest() { write_file(font_bank_file_name, font_bank_bytes()); }

    // Scan lines 0-13 of a glyph hold this byte (or -1 when they differ).
    int glyph_fill(int code) const {
        const std::uint8_t* g = &m.chargen.block0[std::size_t(code * CharGenerator::glyph_bytes)];
        for (int line = 1; line < 14; ++line)
            if (g[line] != g[0]) return -1;
        return g[0];
    }

    ScratchDir dir;
};

TEST_F(FontSwitchingTest, EachFontLoadsFromItsOffset) {
    for (std::uint16_t font = 0; font < 6; ++font) {
        reader.current_font = font;
        load_font(con, reader);
        EXPECT_EQ(glyph_fill('A'), font + 1) << "font " << font;
        EXPECT_EQ(glyph_fill(255), font + 1) << "font " << font;
    }
}

// Only a damaged settings file gives such a number (the settings' test reads it in).
TEST_F(FontSwitchingTest, AFontNumberAbove6LoadsFont0) {
    reader.current_font = 9;
    load_font(con, reader);
    EXPECT_EQ(glyph_fill('A'), 1);
}

TEST_F(FontSwitchingTest, LoadingKeepsTheBottomTwoScanLines) {
    CharGenerator builtin;
    builtin.load_builtin();
    reader.current_font = 2;
    load_font(con, reader);
    for (int line : {14, 15})
        EXPECT_EQ(m.chargen.block0[std::size_t('_' * 32 + line)], builtin.block0[std::size_t('_' * 32 + line)]);
}

TEST_F(FontSwitchingTest, NormalBringsBackTheBuiltInFont) {
    reader.current_font = 4;
    load_font(con, reader);
    select_font(con, reader, builtin_font_number);
    CharGenerator builtin;
    builtin.load_builtin();
    EXPECT_EQ(m.chargen.block0, builtin.block0);
    EXPECT_EQ(reader.current_font, builtin_font_number);

    // Nothing is read for it: it works without the bank.
    std::remove(font_bank_file_name);
    load_font(con, reader);
    EXPECT_EQ(m.chargen.block0, builtin.block0);
}

TEST_F(FontSwitchingTest, SelectingAFontShowsItWithoutAModeSet) {
    ansi_move_to(reader.ansi, 1, 1);
    ansi_write(reader.ansi, "menu");
    select_font(con, reader, 5);
    EXPECT_EQ(glyph_fill('A'), 6);
    EXPECT_EQ(row_text(1).substr(0, 4), "menu");
}

TEST_F(FontSwitchingTest, TheFontIsBackAfterAnArticle) {
    write_file(article_library_file_name, marker("A") + "\r\nshort\r\n");
    reader.current_font = 3;
    load_font(con, reader);
    type({key::esc});
    type({key::esc});
    view_article(con, reader, {marker("A"), 1});
    EXPECT_EQ(glyph_fill('A'), 4);
    EXPECT_EQ(reader.current_font, 3);
}

TEST_F(FontSwitchingTest, GlyphsPastTheEndOfAShortBankAreBlank) {
    write_file(font_bank_file_name, font_bank_bytes().substr(0, 18496 + 100));
    reader.current_font = 5;
    load_font(con, reader);
    EXPECT_EQ(glyph_fill(0), 6);  // 100 bytes: glyphs 0-6 and part of 7
    EXPECT_EQ(glyph_fill(8), 0);
}

TEST_F(FontSwitchingTest, AMissingBankIsARuntimeError) {
    std::remove(font_bank_file_name);
    reader.current_font = 1;
    try {
        load_font(con, reader);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, 2);
    }
}

}  // namespace
