// The font bank "mq-03.002" of any size and contents, read for the font
// numbers a settings file can hold: bank fonts, the adapter's own, and
// numbers past them.
//
// Beyond "no crash": a readable bank never ends the program, the file is
// closed again, and each bank font puts exactly the 14 lines of its glyphs
// from the file into the character generator (blank past the file's end),
// leaving the two lines below them as they were.
#include <algorithm>
#include <array>
#include <cstdint>

#include "console/runtime.h"
#include "fuzz/fuzz_support.h"
#include "zine/reader/font_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzWorld& w = fuzz_world();
    Machine& m = w.machine;
    if (size > 32768) return -1;
    write_input_file(font_bank_file_name, data, size);

    static const auto builtin = [&] {
        m.chargen.load_builtin();
        return m.chargen.block0;
    }();
    // The first and the last font of the bank, the adapter's own, and one
    // more number that the input picks (numbers past 6 read font 0's place).
    for (std::uint16_t font : {0, 5, 6, int(size % 11)}) {
        m.chargen.block0 = builtin;
        const auto& before = builtin;
        w.zine.reader.current_font = font;
        try {
            load_font(w.con, w.zine.reader);
        } catch (const RuntimeError&) {
            fuzz_fail("a readable font bank ended the program");
        }
        fuzz_check(m.files.open_count() == 0, "the font bank is closed again");
        if (font == builtin_font_number) {
            fuzz_check(m.chargen.block0 == before, "the adapter's own font needs no loading");
            continue;
        }
        // What the font should make of the generator: 14 lines of each glyph
        // from the file, zero past its end, the lines below untouched.
        auto expected = before;
        const std::size_t offset = font_offset(font);
        for (std::size_t glyph = 0; glyph < 256; ++glyph) {
            std::uint8_t* lines = expected.data() + glyph * CharGenerator::glyph_bytes;
            std::fill(lines, lines + 14, std::uint8_t(0));
            const std::size_t from = offset + glyph * 14;
            if (from < size) std::copy(data + from, data + std::min(size, from + 14), lines);
        }
        fuzz_check(m.chargen.block0 == expected, "each glyph comes from its place in the bank");
    }
    return 0;
}
