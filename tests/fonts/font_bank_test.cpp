// The font bank as built from issue/fonts: the layout the reader seeks in,
// the characters every font keeps from the built-in one, and the drawing
// rules the sources follow. Also the composing rules on a small fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pc/builtin_font.h"
#include "tools/fontbank/bank_file.h"

namespace {

// Checks the built bank byte by byte against a fresh composition of the drawn sources over the
// built-in font, then checks the sources and the composing step on their own. The bank tests read
// both sides anew through the two readers below, so a bank that is out of date with its sources
// fails. The index in this list is the font's number, which also selects its offset in the bank.
const char* const kSourceNames[kFontCount] = {"0-medieval.txt", "1-broadway.txt",    "2-computer.txt",
                                              "3-hollow.txt",   "4-old-english.txt", "5-hand-writting.txt"};

std::vector<std::uint8_t> read_bank() {
    // A file that can't be opened gives an empty vector here, which the callers' size assertions
    // turn into a failure.
    std::ifstream file(FONT_BANK_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::map<int, GlyphRows> read_source(int font) {
    return read_glyph_text_file(std::string(FONT_SOURCE_DIR) + "/" + kSourceNames[font], kGlyphHeight);
}

// Built-in glyphs are 16 bytes apart but bank glyphs 14, so the last two built-in lines take no
// part in the comparison.
bool same_as_builtin_top(const std::uint8_t* glyph14, int code) {
    return std::memcmp(glyph14, builtin_font_8x16 + code * 16, kGlyphHeight) == 0;
}

}  // namespace

TEST(FontBankFile, FontsLieAtTheirOffsetsWithZeroGaps) {
    std::vector<std::uint8_t> bank = read_bank();
    // Stops the test before the iterators below could run past a short bank.
    ASSERT_EQ(bank.size(), 22224u);
    // From font 1 on the step is 3584 glyph bytes plus 144: 3584 + 3728 = 7312. The last gap ends
    // at 18496 + 3728 = 22224, the bank's size.
    const int offsets[kFontCount] = {0, 3584, 7312, 11040, 14768, 18496};
    for (int f = 0; f < kFontCount; ++f) {
        SCOPED_TRACE(kSourceNames[f]);
        FontGlyphs expected = compose_font(read_source(f), builtin_font_8x16);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bank.begin() + offsets[f]));
        // Font 0 is followed directly by font 1; every later font by 144 unused bytes.
        if (f > 0) {
            auto gap = bank.begin() + offsets[f] + kFontBytes;
            EXPECT_TRUE(std::all_of(gap, gap + 144, [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(FontBankFile, BoxBlockAndShadeCharactersAndUndrawnCodesAreTheBuiltInOnes) {
    std::vector<std::uint8_t> bank = read_bank();
    ASSERT_EQ(bank.size(), 22224u);
    for (int f = 0; f < kFontCount; ++f) {
        SCOPED_TRACE(kSourceNames[f]);
        auto drawn = read_source(f);
        for (int code = 0; code < 256; ++code) {
            // These codes stay built-in even when a source draws them; other codes do so when
            // undrawn.
            bool kept = (code >= 0xB0 && code <= 0xDF) || code == 0xFE;
            if (kept || !drawn.count(code)) {
                EXPECT_TRUE(same_as_builtin_top(&bank[kFontOffsets[f] + code * kGlyphHeight], code))
                    << "code 0x" << std::hex << code;
            }
        }
    }
}

TEST(FontSources, DrawEveryPrintableAndAccentedCharacter) {
    for (int f = 0; f < kFontCount; ++f) {
        SCOPED_TRACE(kSourceNames[f]);
        auto drawn = read_source(f);
        for (int code = 0x21; code <= 0xA8; ++code)
            if (code != 0x7F) {
                EXPECT_TRUE(drawn.count(code)) << "code 0x" << std::hex << code;
            }
    }
}

TEST(FontSources, LettersAndDigitsLeaveTheRightmostColumnEmpty) {
    // The adapter's ninth dot column is blank for these codes, so a lit
    // eighth column would touch the next letter.
    for (int f = 0; f < kFontCount; ++f) {
        SCOPED_TRACE(kSourceNames[f]);
        for (const auto& [code, rows] : read_source(f)) {
            bool letter = std::isalnum(code) || (code >= 0x80 && code <= 0xA5);
            if (!letter) continue;
            // Bit 0 is the rightmost dot, bit 7 the leftmost.
            for (std::uint8_t bits : rows) EXPECT_EQ(bits & 1, 0) << "code 0x" << std::hex << code;
        }
    }
}

TEST(ComposeFont, DrawnGlyphsWinOutsideTheKeptRange) {
    std::vector<std::uint8_t> builtin(256 * 16);
    // Neighbouring bytes differ by 7, so a glyph copied from a shifted offset shows up, and none
    // looks like the constant 0x5A rows.
    for (int i = 0; i < 256 * 16; ++i) builtin[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const GlyphRows drawn_rows(kGlyphHeight, 0x5A);
    std::map<int, GlyphRows> drawn;
    // The codes sit on both sides of each edge of the kept range: 0xAF and 0xB0, 0xDF and 0xE0,
    // 0xFD to 0xFF.
    for (int code : {0x41, 0xAF, 0xB0, 0xC4, 0xDF, 0xE0, 0xFD, 0xFE, 0xFF}) drawn[code] = drawn_rows;

    FontGlyphs font = compose_font(drawn, builtin.data());
    auto glyph_is = [&](int code, const std::uint8_t* expected) {
        return std::memcmp(&font[code * kGlyphHeight], expected, kGlyphHeight) == 0;
    };
    for (int code : {0x41, 0xAF, 0xE0, 0xFD, 0xFF}) EXPECT_TRUE(glyph_is(code, drawn_rows.data())) << code;
    // 0x00 and 0x42 were not drawn; the others were, and lose to the built-in glyph.
    for (int code : {0x00, 0x42, 0xB0, 0xC4, 0xDF, 0xFE}) EXPECT_TRUE(glyph_is(code, &builtin[code * 16])) << code;
}
