// The scan-out against golden pictures (PNG files in golden/, looked at by
// eye before they were frozen), and the picture hash that decides when a
// frontend presents. ZINE_UPDATE_GOLDEN=1 rewrites the pictures.
#include "video/scanout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/frontend/png_reader.h"
#include "tests/support/machine_fixture.h"
#include "video/png_writer.h"

namespace {
using Pixels = std::vector<std::uint32_t>;

class ScanOut : public MachineTest {
protected:
    void put_text(int x, int y, const char* s, std::uint8_t attr) {
        for (; *s; ++s) put(x++, y, std::uint8_t(*s), attr);
    }
    ScanOut() { set_cursor_shape(con, 0x20, 0x20); }  // tests of the cursor show it themselves

    Pixels picture(std::uint64_t frame) {
        Pixels p(std::size_t(scan_width) * scan_height);
        scan_out(m, frame, p.data());
        return p;
    }
    // Compares with golden/<name>.png, or writes it when asked to.
    void expect_golden(const std::string& name, const Pixels& p) {
        const std::string path = std::string(GOLDEN_DIR) + "/" + name + ".png";
        if (std::getenv("ZINE_UPDATE_GOLDEN")) {
            ASSERT_TRUE(write_png(path, p.data(), scan_width, scan_height));
            return;
        }
        PngPicture golden;
        ASSERT_TRUE(read_png(path, golden)) << path;
        ASSERT_EQ(golden.width, scan_width);
        ASSERT_EQ(golden.height, scan_height);
        for (std::size_t i = 0; i < p.size(); ++i)
            ASSERT_EQ(p[i], golden.pixels[i])
                << name << ": first difference at x " << i % scan_width << ", y " << i / scan_width;
    }
    static bool same(const Pixels& a, const Pixels& b) { return a == b; }
    std::uint32_t pixel(const Pixels& p, int x, int y) { return p[std::size_t(y) * scan_width + std::size_t(x)]; }
};

TEST_F(ScanOut, AllCharactersInSeveralAttributes) {
    const std::uint8_t attrs[] = {0x07, 0x1E, 0x4F, 0x70};
    for (int block = 0; block < 4; ++block)
        for (int code = 0; code < 256; ++code)
            put(9 + code % 64, 1 + block * 6 + code / 64, std::uint8_t(code), attrs[block]);
    Pixels p = picture(0);
    expect_golden("all_characters", p);

    // The 9th dot copies the 8th only for the line-graphics codes 0xC0-0xDF:
    // the line of 0xC4 and the full block 0xDB run on through it, the dark
    // shade 0xB2 (outside that range) leaves it blank.
    auto ninth_dots = [&](int code) {
        const int x = (9 + code % 64 - 1) * 9, y0 = (code / 64) * 16;
        int copied = 0, eighth_set = 0;
        for (int line = 0; line < 16; ++line) {
            eighth_set += pixel(p, x + 7, y0 + line) != 0;
            copied += pixel(p, x + 8, y0 + line) != 0;
        }
        return std::pair(eighth_set, copied);
    };
    EXPECT_EQ(ninth_dots(0xC4).second, ninth_dots(0xC4).first);
    EXPECT_EQ(ninth_dots(0xDB), std::pair(16, 16));
    EXPECT_GT(ninth_dots(0xB2).first, 0);
    EXPECT_EQ(ninth_dots(0xB2).second, 0);
}

TEST_F(ScanOut, FourteenLineUserFontKeepsTheBuiltInBottomLines) {
    put_text(3, 2, "The quick brown fox jumps over the lazy dog: gjpqy 0123456789", 0x0F);
    put_text(3, 4, "\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB  \xDA\xC4\xC4\xC2\xC4\xC4\xBF  \xB0\xB1\xB2\xDB\xDF\xDC",
             0x1B);
    put_text(3, 5, "\xBA   \xBA   \xBA  \xB3  \xB3  \xB3", 0x1B);
    put_text(3, 6, "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC  \xC0\xC4\xC4\xC1\xC4\xC4\xD9", 0x1B);
    // A user font of 14 lines: each built-in glyph mirrored left to right.
    std::vector<std::uint8_t> font(256 * 14);
    for (int code = 0; code < 256; ++code)
        for (int line = 0; line < 14; ++line) {
            std::uint8_t b = m.chargen.block0[std::size_t(code * 32 + line)], r = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (b & (1 << bit)) r = std::uint8_t(r | (0x80 >> bit));
            font[std::size_t(code * 14 + line)] = r;
        }
    load_user_font(con, font.data(), 14, 256, 0);
    expect_golden("user_font_14", picture(0));
}

TEST_F(ScanOut, DisplayStartOf37LinesShowsRow3FromLine5AndAPartRowBelow) {
    for (int row = 1; row <= 30; ++row) {
        char label[16];
        std::snprintf(label, sizeof label, " page row %02d ", row);
        std::uint8_t attr = std::uint8_t(row % 2 ? 0x1F : 0x2E);
        for (int x = 1; x <= 80; ++x) put(x, row, x % 10 ? 0x20 : 0xB3, attr);
        put_text(3 + row, row, label, attr);
    }
    set_display_start(con, 37);
    ASSERT_EQ(m.crtc.start_address(), 160);
    ASSERT_EQ(m.crtc.preset_row_scan(), 5);
    expect_golden("display_start_37", picture(0));
}

TEST_F(ScanOut, AttributeBlinkInBothPhases) {
    put_text(3, 3, "steady white on blue", 0x1F);
    put_text(3, 5, "blinking yellow on red", 0xCE);
    put_text(3, 7, "blinking grey on black", 0x87);
    put_text(3, 9, "steady on bright-background code, shown on cyan", 0x3B);
    put(30, 5, 0xDB, 0x8A);
    Pixels on = picture(0), off = picture(16);
    expect_golden("blink_on", on);
    expect_golden("blink_off", off);
    // The period is 32 frames: frames 0-15 show, 16-31 hide, 32 shows again.
    EXPECT_TRUE(same(picture(15), on));
    EXPECT_TRUE(same(picture(31), off));
    EXPECT_TRUE(same(picture(32), on));
    // With blink switched off, bit 7 selects a bright background instead.
    m.attributes.blink_enabled = false;
    Pixels bright = picture(16);
    const int x = 2 * 9 + 4, y = 4 * 16 + 1;  // a background dot of the red row
    EXPECT_EQ(pixel(on, x, y), 0xAA0000u);
    EXPECT_EQ(pixel(bright, x, y), 0xFF5555u);
}

TEST_F(ScanOut, CursorShapesInTheCellsForegroundBlinkingEvery8Frames) {
    put_text(5, 5, "cursor on A", 0x1E);
    move_cursor(con, 15, 5);  // on the "A" (yellow on blue)
    struct Shape {
        const char* name;
        std::uint8_t start, end;
    };
    for (Shape s : {Shape{"cursor_underline", 6, 7}, Shape{"cursor_block", 0, 7}, Shape{"cursor_hidden", 0x20, 0x20}}) {
        set_cursor_shape(con, s.start, s.end);
        Pixels p = picture(0);
        expect_golden(s.name, p);
        EXPECT_TRUE(same(picture(7), p)) << s.name;
    }
    // The off phase of a visible cursor is the picture without it.
    Pixels hidden = picture(0);
    set_cursor_shape(con, 0, 7);
    EXPECT_TRUE(same(picture(8), hidden));
    EXPECT_FALSE(same(picture(16), hidden));
    // The underline of the usual cursor lies on scan lines 13 and 14, all
    // nine dots wide, in yellow.
    set_cursor_shape(con, 6, 7);
    Pixels p = picture(0);
    const int x0 = 14 * 9, y0 = 4 * 16;
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(pixel(p, x0 + 8, y0 + line) == 0xFFFF55u, line == 13 || line == 14) << line;
}

TEST_F(ScanOut, DacComponentsScaleFrom63To255) {
    const std::uint8_t values[] = {0, 1, 21, 42, 62, 63};
    for (std::uint8_t v : values) {
        m.dac.rgb[0] = v;  // black's red: the background of every blank cell
        m.dac.rgb[1] = 63 - v;
        m.dac.rgb[2] = 0;
        Pixels p = picture(0);
        EXPECT_EQ(pixel(p, 100, 100), std::uint32_t(v * 255 / 63) << 16 | std::uint32_t((63 - v) * 255 / 63) << 8)
            << int(v);
    }
}

// The picture hash must change whenever the picture does, and should not
// change otherwise (that would present frames for nothing).
TEST_F(ScanOut, PictureHashFollowsWhatIsOnScreenOnly) {
    const std::uint64_t base = picture_hash(m, 0);
    auto changed = [&](auto change) {
        std::vector<std::uint8_t> text(m.text.bytes.begin(), m.text.bytes.end());
        auto dac = m.dac.rgb;
        auto glyphs = m.chargen.block0;
        auto crtc = m.crtc.regs;
        change();
        bool differs = picture_hash(m, 0) != base;
        std::copy(text.begin(), text.end(), m.text.bytes.begin());
        m.dac.rgb = dac;
        m.chargen.block0 = glyphs;
        m.crtc.regs = crtc;
        return differs;
    };
    EXPECT_TRUE(changed([&] { put(80, 25, 'x', 0x07); }));
    EXPECT_TRUE(changed([&] { put(80, 25, ' ', 0x17); }));
    EXPECT_TRUE(changed([&] { m.dac.rgb[767] = 1; }));
    EXPECT_TRUE(changed([&] { m.chargen.block0[255 * 32 + 15] = 1; }));
    EXPECT_TRUE(changed([&] { m.crtc.write(0x08, 1); }));
    EXPECT_TRUE(changed([&] { m.crtc.write(0x0D, 80); }));
    EXPECT_TRUE(changed([&] { set_cursor_shape(con, 6, 7); }));
    EXPECT_FALSE(changed([&] { put(1, 30, 'x', 0x07); }));              // below the screen
    EXPECT_FALSE(changed([&] { m.bios_set_cursor_position(0, 40); }));  // a hidden cursor moved
    // A part row shows with a preset row scan, so row 26 then counts.
    m.crtc.write(0x08, 3);
    const std::uint64_t scrolled = picture_hash(m, 0);
    put(1, 26, 'x', 0x07);
    EXPECT_NE(picture_hash(m, 0), scrolled);
}

TEST_F(ScanOut, PictureHashSeesBlinkPhasesOnlyWhenSomethingBlinks) {
    EXPECT_EQ(picture_hash(m, 0), picture_hash(m, 16));
    put(1, 1, 'b', 0x87);
    EXPECT_NE(picture_hash(m, 0), picture_hash(m, 16));
    EXPECT_EQ(picture_hash(m, 16, false), picture_hash(m, 0, false));
    put(1, 1, 'b', 0x07);
    set_cursor_shape(con, 6, 7);
    EXPECT_NE(picture_hash(m, 0), picture_hash(m, 8));
    EXPECT_EQ(picture_hash(m, 0), picture_hash(m, 7));
    // A cursor parked below the screen does not blink anything.
    m.bios_set_cursor_position(0, 30);
    EXPECT_EQ(picture_hash(m, 0), picture_hash(m, 8));
}
// The scrolling scan-out draws exactly what scan_out draws, frame after
// frame, through glides of every size both ways (whole rows and single scan
// lines, across the end of text memory, starts between rows), with cells,
// colours, glyphs, the cursor and blinking changing now and then.
TEST_F(ScanOut, ScrollingScanOutAlwaysDrawsWhatScanOutDraws) {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (auto& b : m.text.bytes) b = std::uint8_t(next(256));
    m.crtc.write(0x0A, 0x0D);  // a cursor, shown
    m.crtc.write(0x0B, 0x0E);
    ScrollingScanOut scanner;
    std::uint64_t frame = 0;
    int row = 0, preset = 0;
    for (int step = 0; step < 3000; ++step) {
        const std::uint32_t what = next(100);
        if (what < 60) {  // a glide: a few scan lines either way, often across a row
            int line = row * 16 + preset + int(next(41)) - 20;
            if (line < 0) line += 16384 / 80 * 16;
            row = line / 16;
            preset = line % 16;
        } else if (what < 70) {  // a jump anywhere, past the end of text memory too
            row = int(next(230));
            preset = int(next(32));
        } else if (what < 75) {  // a start between rows
            const std::uint32_t start = next(0x4000);
            m.crtc.write(0x0C, std::uint8_t(start >> 8));
            m.crtc.write(0x0D, std::uint8_t(start));
        } else if (what < 85) {
            m.text.bytes[next(std::uint32_t(m.text.bytes.size()))] = std::uint8_t(next(256));
        } else if (what < 88) {
            m.dac.rgb[next(std::uint32_t(m.dac.rgb.size()))] = std::uint8_t(next(64));
        } else if (what < 90) {
            m.chargen.block0[next(std::uint32_t(m.chargen.block0.size()))] = std::uint8_t(next(256));
        } else if (what < 94) {
            const std::uint32_t at = next(0x4000);
            m.crtc.write(0x0E, std::uint8_t(at >> 8));
            m.crtc.write(0x0F, std::uint8_t(at));
            m.crtc.write(0x0A, std::uint8_t(next(3) == 0 ? 0x20 : next(16)));
        } else if (what < 96) {
            m.attributes.blink_enabled = !m.attributes.blink_enabled;
        }
        if (what < 70) {
            const std::uint32_t start = std::uint32_t(row * 80) & 0x3FFF;
            m.crtc.write(0x0C, std::uint8_t(start >> 8));
            m.crtc.write(0x0D, std::uint8_t(start));
            m.crtc.write(0x08, std::uint8_t(preset));
        }
        frame += next(4) == 0 ? next(20) : 1;
        const std::uint32_t* scrolled = scanner.scan(m, frame);
        const Pixels whole = picture(frame);
        ASSERT_TRUE(std::equal(whole.begin(), whole.end(), scrolled)) << "step " << step << ", frame " << frame;
    }
}

}  // namespace
