// The PCF reader on small fonts written here in every storage variant the
// format allows (byte order, bit order, row padding, scan unit), and the
// built-in font it makes from the packaged Terminus font.
#include "tools/fontconv/pcf_font.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "pc/builtin_font.h"

namespace {

struct Layout {
    bool byte_msb;
    bool bit_msb;
    int pad_index;   // rows padded to 1 << pad_index bytes
    int unit_index;  // scan unit of 1 << unit_index bytes
};

class PcfWriter {
public:
    explicit PcfWriter(bool msb) : msb_(msb) {}
    void u8(int v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(int v) {
        if (msb_) {
            u8(v >> 8);
            u8(v);
        } else {
            u8(v);
            u8(v >> 8);
        }
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<int>(msb_ ? v >> (8 * (3 - i)) : v >> (8 * i)));
    }
    void format(std::uint32_t f) {  // the format word is always little-endian
        for (int i = 0; i < 4; ++i) u8(static_cast<int>(f >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes;

private:
    bool msb_;
};

std::uint8_t reversed(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= static_cast<std::uint8_t>(0x80 >> i);
    return r;
}

// One glyph, code 0x41, 8 dots wide and 2 lines high, with rows 0xC1 and 0x1E.
std::vector<std::uint8_t> tiny_pcf(const Layout& l) {
    std::uint32_t fmt =
        static_cast<std::uint32_t>(l.pad_index | (l.byte_msb ? 4 : 0) | (l.bit_msb ? 8 : 0) | (l.unit_index << 4));
    std::vector<std::vector<std::uint8_t>> tables;

    PcfWriter props(l.byte_msb);
    props.format(fmt);
    const char strings[] = "FONT_ASCENT\0FONT_DESCENT\0CHARSET_REGISTRY\0CHARSET_ENCODING\0IBM\0CP437";
    props.u32(4);
    props.u32(0), props.u8(0), props.u32(2);    // FONT_ASCENT = 2
    props.u32(12), props.u8(0), props.u32(0);   // FONT_DESCENT = 0
    props.u32(25), props.u8(1), props.u32(59);  // CHARSET_REGISTRY = "IBM"
    props.u32(42), props.u8(1), props.u32(63);  // CHARSET_ENCODING = "CP437"
    props.u32(sizeof strings);
    for (char c : strings) props.u8(c);
    tables.push_back(props.bytes);

    PcfWriter metrics(l.byte_msb);
    metrics.format(fmt | 0x100);  // compressed: five bytes offset by 0x80
    metrics.u16(1);
    for (int v : {0, 8, 8, 2, 0}) metrics.u8(v + 0x80);
    tables.push_back(metrics.bytes);

    int row_bytes = 1 << l.pad_index;
    int unit = 1 << l.unit_index;
    PcfWriter bitmaps(l.byte_msb);
    bitmaps.format(fmt);
    bitmaps.u32(1);
    bitmaps.u32(0);
    for (int i = 0; i < 4; ++i) bitmaps.u32(static_cast<std::uint32_t>(2 * (1 << i)));
    for (std::uint8_t row : {0xC1, 0x1E}) {
        std::vector<std::uint8_t> stored(row_bytes, 0);
        stored[0] = l.bit_msb ? row : reversed(row);
        if (l.byte_msb != l.bit_msb)
            for (int u = 0; u < row_bytes; u += unit) std::reverse(stored.begin() + u, stored.begin() + u + unit);
        for (std::uint8_t b : stored) bitmaps.u8(b);
    }
    tables.push_back(bitmaps.bytes);

    PcfWriter encodings(l.byte_msb);
    encodings.format(fmt);
    for (int v : {0x40, 0x42, 0, 0, 0}) encodings.u16(v);
    for (int v : {0xFFFF, 0, 0xFFFF}) encodings.u16(v);  // 0x40 none, 0x41 glyph 0, 0x42 none
    tables.push_back(encodings.bytes);

    PcfWriter file(false);
    for (char c : {'\1', 'f', 'c', 'p'}) file.u8(c);
    file.u32(4);
    std::uint32_t offset = 8 + 16 * 4;
    const std::uint32_t types[] = {1, 4, 8, 32};
    for (int t = 0; t < 4; ++t) {
        std::uint32_t first_word = tables[t][0] | tables[t][1] << 8 | tables[t][2] << 16 | tables[t][3] << 24;
        file.u32(types[t]), file.u32(first_word), file.u32(static_cast<std::uint32_t>(tables[t].size())),
            file.u32(offset);
        offset += static_cast<std::uint32_t>(tables[t].size());
    }
    for (const auto& t : tables) file.bytes.insert(file.bytes.end(), t.begin(), t.end());
    return file.bytes;
}

}  // namespace

TEST(PcfFont, ReadsEveryByteOrderBitOrderPaddingAndScanUnit) {
    const Layout layouts[] = {
        {true, true, 2, 0},  // the packaged Terminus font's own layout
        {false, false, 0, 0},
        {false, true, 2, 2},  // bytes of each 4-byte unit stored the other way round
        {true, false, 1, 1},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << "byte_msb " << l.byte_msb << " bit_msb " << l.bit_msb << " pad "
                                        << l.pad_index << " unit " << l.unit_index);
        CellFont font = parse_pcf_cells(tiny_pcf(l));
        EXPECT_EQ(font.cell_height, 2);
        EXPECT_EQ(font.charset, "IBM-CP437");
        EXPECT_TRUE(font.present[0x41]);
        EXPECT_FALSE(font.present[0x40]);
        EXPECT_FALSE(font.present[0x42]);
        EXPECT_EQ(font.rows[0x41 * 2], 0xC1);
        EXPECT_EQ(font.rows[0x41 * 2 + 1], 0x1E);
    }
}

TEST(PcfFont, RejectsForeignAndTruncatedFiles) {
    std::vector<std::uint8_t> pcf = tiny_pcf({true, true, 2, 0});
    EXPECT_THROW(parse_pcf_cells({'B', 'D', 'F', ' '}), std::runtime_error);
    for (std::size_t cut : {std::size_t{6}, std::size_t{40}, pcf.size() - 3}) {
        std::vector<std::uint8_t> truncated(pcf.begin(), pcf.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(parse_pcf_cells(truncated), std::runtime_error) << "cut at " << cut;
    }
}

TEST(BuiltinFont, HoldsTheTerminusGlyphsAndTheDrawnOnes) {
    auto glyph = [](int code) {
        return std::vector<std::uint8_t>(builtin_font_8x16 + code * 16, builtin_font_8x16 + code * 16 + 16);
    };
    EXPECT_EQ(glyph('A'), (std::vector<std::uint8_t>{0, 0, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x42,
                                                     0, 0, 0, 0}));
    EXPECT_EQ(glyph(0xDB), std::vector<std::uint8_t>(16, 0xFF));  // full block: every line lit
    EXPECT_EQ(glyph(0x00), std::vector<std::uint8_t>(16, 0x00));  // NUL is blank, as on the adapter
    EXPECT_NE(glyph(0x07), glyph(0x00));                          // bullet and double note are drawn
    EXPECT_NE(glyph(0x0E), glyph(0x00));
}
