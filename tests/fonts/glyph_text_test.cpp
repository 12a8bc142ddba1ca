// Reading glyphs drawn as text: what a well-formed source gives, and the
// mistakes an editor can make, each reported with its line.
#include "tools/fontconv/glyph_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Feeds short texts to the glyph parser with an explicit glyph height and a source name, "t", that
// error messages must begin with. Good input is checked as row bytes and by a round trip through
// the formatter, bad input by the message thrown, and the character conversion on its own.
TEST(GlyphText, ReadsHeadersRowsCommentsAndBlankLines) {
    const std::string text =
        "; a comment\n"
        "\n"
        "0x41 A\n"
        "#.......\n"
        ".......#  \n"
        "\n"
        "0xb0\n"
        "########\n"
        "........\n";
    auto glyphs = parse_glyph_text(text, 2, "t");
    ASSERT_EQ(glyphs.size(), 2u);
    // The leftmost dot is the high bit: "#......." gives 0x80, and ".......#" gives 0x01 despite
    // its trailing spaces.
    EXPECT_EQ(glyphs[0x41], (GlyphRows{0x80, 0x01}));
    EXPECT_EQ(glyphs[0xB0], (GlyphRows{0xFF, 0x00}));
}

TEST(GlyphText, FormattedGlyphReadsBackTheSame) {
    GlyphRows rows = {0x18, 0x3C, 0x66, 0xC3};
    auto glyphs = parse_glyph_text(format_glyph_text(0x82, rows), 4, "t");
    EXPECT_EQ(glyphs[0x82], rows);
    std::string text = format_glyph_text(0x82, rows);
    EXPECT_EQ(text.substr(0, text.find('\n')), "0x82 é");
}

TEST(GlyphText, RejectsMalformedGlyphsNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Glyphs here need two scan lines. One that ends short is reported at its header's line, a
    // surplus line or repeated code where it stands.
    const Case cases[] = {
        {"0x41\n#######\n##......\n", "t:2: a scan line must be 8"},
        {"0x41\n###x....\n##......\n", "t:2: unexpected character 'x'"},
        {"0x41\n########\n", "t:1: glyph has 1 scan lines, expected 2"},
        {"0x41\n########\n########\n########\n", "t:4: too many scan lines"},
        {"0x41\n########\n########\n0x41\n", "t:4: code 0x41 drawn twice"},
        {"0x100\n", "t:1: code above 0xFF"},
        {"0xZZ\n", "t:1: bad glyph header"},
        {"########\n", "t:1: scan line before any glyph header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_glyph_text(c.text, 2, "t");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // Matches part of the message, so its wording may go on after the text listed.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(GlyphText, Utf8TextBecomesCodePage437) {
    EXPECT_EQ(utf8_to_cp437("aé░☺♫"), std::string("a\x82\xB0\x01\x0E"));
    // The three UTF-8 bytes of the missing character give a single question mark.
    EXPECT_EQ(utf8_to_cp437("€"), "?");
}
