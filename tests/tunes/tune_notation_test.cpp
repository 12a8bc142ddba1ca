// The tune notation: how cells, tracks and patterns are read, and how
// mistakes are reported.
#include <gtest/gtest.h>

#include "tools/tunec/cell_syntax.h"
#include "tools/tunec/tune_compiler.h"

namespace {

const char* const kOneInstrument =
    "channels 4\n"
    "instrument 1 \"beep\"\n"
    "  wave square\n"
    "  envelope 0.001 0.05 0\n";

// The number is 12 times the octave, plus the semitone within it, plus 1: C-4 is 48 + 0 + 1 = 49
// and G#1 is 12 + 8 + 1 = 21. That leaves 0 free for a cell without a note.
TEST(TuneNotation, NoteNamesFollowThePlayersNumbering) {
    struct Case {
        const char* text;
        int note;
    } cases[] = {{"C-0", 1}, {"C-4", 49}, {"c#4", 50}, {"A-4", 58}, {"B-8", 108}, {"G#1", 21}};
    for (const auto& c : cases) EXPECT_EQ(tunec::parse_note(c.text), c.note) << c.text;
    // E and B have no sharp in this notation, octaves end at 8, and the dash of a natural note may
    // not be left out.
    for (const char* bad : {"H-4", "E#4", "B#2", "C-9", "C4", "C--"}) EXPECT_FALSE(tunec::parse_note(bad)) << bad;
}

TEST(TuneNotation, CellPartsAreToldApartByShape) {
    dsmf::Cell cell;
    // A note, an instrument number, a volume after v and a three-digit effect. A0F must come out
    // as effect A with parameter 0F although it begins with a note letter. The volume is
    // hexadecimal, so v20 is 32.
    for (const char* part : {"D#5", "07", "v20", "A0F"}) ASSERT_TRUE(tunec::apply_cell_part(part, cell)) << part;
    EXPECT_EQ(cell.note, 64);
    EXPECT_EQ(cell.instrument, 7);
    EXPECT_EQ(cell.volume, 0x20);
    EXPECT_TRUE(cell.has_effect);
    EXPECT_EQ(cell.effect, 0xA);
    EXPECT_EQ(cell.param, 0x0F);

    dsmf::Cell off;
    // A note off is stored as volume 0 without a note. That differs from a cell with no volume,
    // which holds -1.
    ASSERT_TRUE(tunec::apply_cell_part("===", off));
    EXPECT_EQ(off.note, 0);
    EXPECT_EQ(off.volume, 0);

    dsmf::Cell untouched;
    for (const char* empty_cell : {"---", "..", "..."}) EXPECT_TRUE(tunec::apply_cell_part(empty_cell, untouched));
    EXPECT_TRUE(untouched.empty());
    // A part of unknown shape returns false, whereas a known shape with a value out of range
    // throws: v41 is 65, one above the highest volume, and instruments count from 1.
    EXPECT_FALSE(tunec::apply_cell_part("xyz", untouched));
    EXPECT_THROW(tunec::apply_cell_part("v41", untouched), std::invalid_argument);
    EXPECT_THROW(tunec::apply_cell_part("00", untouched), std::invalid_argument);
}

TEST(TuneNotation, TracksPatternsAndOrdersCompileToCells) {
    // The melody comes to a full pattern: 4 rows from the repeated pair, 4 single cells and 56
    // empty rows.
    std::string source = std::string(kOneInstrument) +
                         "alias K = C-4 01 v30\n"
                         "track melody ins 01\n"
                         "  [C-4 .]x2 K K:v10 === 047 | [.]x56\n"
                         "track pulse: E-4:01 . . .\n"  // 4 rows, repeated 16 times
                         "pattern verse: melody melody+12>1:v20 pulse\n"
                         "grid fill\n"
                         "  --- .. ... ... | G-3 01 v40 C20\n"
                         "  ---\n"
                         "  | | A-4 01\n"
                         "order verse*2 fill\n";
    dsmf::Song song = tunec::compile_tune(source);

    ASSERT_EQ(song.patterns.size(), 2u);
    // Patterns are numbered in the order of their definition, and verse*2 writes the first number
    // twice.
    EXPECT_EQ(song.orders, (std::vector<uint8_t>{0, 0, 1}));
    const auto& verse = song.patterns[0].rows;
    // The fields are note, instrument, volume, effect present, effect and parameter.
    EXPECT_EQ(verse[0][0], (dsmf::Cell{49, 1, -1, false, 0, 0}));  // the track's instrument
    EXPECT_TRUE(verse[1][0].empty());
    EXPECT_EQ(verse[2][0].note, 49);
    EXPECT_EQ(verse[4][0], (dsmf::Cell{49, 1, 0x30, false, 0, 0}));  // the alias
    EXPECT_EQ(verse[5][0].volume, 0x10);                             // alias with a new volume
    EXPECT_EQ(verse[6][0], (dsmf::Cell{0, 0, 0, false, 0, 0}));      // note off
    // Effect 0 is a real effect, so its presence needs a flag of its own.
    EXPECT_EQ(verse[7][0], (dsmf::Cell{0, 0, -1, true, 0x0, 0x47}));
    // Transposed an octave, one row late, at a volume: v20 for plain notes,
    // scaled by 20/40 where the note had a volume of its own.
    EXPECT_TRUE(verse[0][1].empty());
    // C-4 is 49, an octave more makes 61, and the delay moves it from row 0 to row 1.
    EXPECT_EQ(verse[1][1], (dsmf::Cell{61, 1, 0x20, false, 0, 0}));
    // 0x30 * 0x20 / 0x40 is 0x18, and on the next row 0x10 becomes 0x08 in the same way.
    EXPECT_EQ(verse[5][1].volume, 0x18);
    EXPECT_EQ(verse[6][1].volume, 0x08);
    for (int row = 0; row < 64; ++row) EXPECT_EQ(verse[row][2].note, row % 4 == 0 ? 53 : 0) << row;

    const auto& fill = song.patterns[1].rows;
    // Each grid line is one row with its channels parted by bars. Cells left blank and channels
    // left out stay empty, so the last line reaches channel 2 through two blank cells.
    EXPECT_TRUE(fill[0][0].empty());
    EXPECT_EQ(fill[0][1], (dsmf::Cell{44, 1, 0x40, true, 0xC, 0x20}));
    EXPECT_TRUE(fill[1][0].empty());
    EXPECT_EQ(fill[2][2].note, 58);
}

TEST(TuneNotation, MistakesAreReportedWithTheirLine) {
    struct Case {
        std::string tail;  // appended to one instrument definition (lines 1-4)
        int line;
        std::string message;
    } cases[] = {
        {"speed 6\ntune 3\n", 6, "unknown statement"},
        {"track t: C-4 . . . .\npattern p: t\norder p\n", 5, "has 5 rows"},
        {"pattern p: nothing\norder p\n", 5, "no track named 'nothing'"},
        {"track t: C-4\npattern p: t\norder q\n", 7, "no pattern named 'q'"},
        {"track t: Q-4\npattern p: t\norder p\n", 5, "cannot read 'Q-4'"},
        {"track t: C-4:02\npattern p: t\norder p\n", 6, "instrument 2 is used but not defined"},
        {"track t: B-8\npattern p: t+1\norder p\n", 6, "out of C-0..B-8"},
        {"track t: C-4\npattern p: t t t t t\norder p\n", 6, "more tracks than there are channels"},
        {"instrument 3 \"gap\"\n  wave sine\ntrack t: C-4\npattern p: t\norder p\n", 5, "2 is missing"},
        {"instrument 2 \"long\"\n  wave saw\n  envelope 2 2 0.5\ntrack t: C-4\npattern p: t\norder p\n", 5, "65535"},
        {"  wobble 3\n", 5, "unknown instrument setting"},
        {"title \"an overly long title for the song header\"\n", 5, "longer than 27"},
    };
    for (const auto& c : cases) {
        try {
            tunec::compile_tune(kOneInstrument + c.tail);
            ADD_FAILURE() << "accepted: " << c.tail;
        } catch (const tunec::TuneError& error) {
            // The catch names TuneError alone, so an unrelated exception type escaping the
            // compiler fails the test too. Range errors from cells and instruments therefore have
            // to arrive here with a line number.
            EXPECT_EQ(error.line, c.line) << c.tail;
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
