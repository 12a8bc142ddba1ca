// Pictures, the palette black-out and fade-in, and the cursor shapes, seen at
// the adapter's ports.
#include "zine/shell/presentation.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/shell/probe_host.h"
#include "tests/support/zine_state_fixture.h"

namespace {
class PresentationTest : public ZineTest {
protected:
    PresentationTest() {
        // Every component value 0-63 somewhere in the palette.
        for (std::size_t i = 0; i < 768; ++i) m.dac.rgb[i] = std::uint8_t(i % 64);
        for (int i = 0; i < 2 * 160; ++i) picture[std::size_t(i)] = std::uint8_t(i % 2 ? 0x3B : 'A' + i / 160);
    }

    std::uint8_t picture[2 * 160];
    ScreenImage two_rows{picture, 2};
    ProbeHost host{m};
};
}  // namespace

TEST_F(PresentationTest, FadeInRaisesEachComponentOneStepARetraceUntilItArrives) {
    const DacPalette target = m.dac.rgb;
    blank_palette(con, z.shell.palettes);
    EXPECT_EQ(m.dac.rgb, DacPalette{});  // black at once
    EXPECT_EQ(z.shell.palettes.saved, target);

    // A frame begins after each step but the last has reached the DAC.
    std::vector<DacPalette> steps;
    host.on_frame = [&](Machine& mm) { steps.push_back(mm.dac.rgb); };
    const std::uint64_t frame_before = m.frame();
    fade_in(con, z.shell.palettes);
    steps.push_back(m.dac.rgb);

    ASSERT_EQ(steps.size(), 64u);
    EXPECT_EQ(m.frame() - frame_before, 63u);  // 64 retraces from the first
    for (std::size_t k = 0; k < 64; ++k)
        for (std::size_t i = 0; i < 768; ++i)
            ASSERT_EQ(steps[k][i], std::min<int>(target[i], int(k) + 1)) << "step " << k + 1 << " byte " << i;
    EXPECT_EQ(steps[63], steps[62]);
    EXPECT_EQ(m.dac.rgb, target);
}

TEST_F(PresentationTest, FadeInNeverLowersAComponent) {
    blank_palette(con, z.shell.palettes);
    z.shell.palettes.working[0] = 50;  // above its target of 0
    z.shell.palettes.working[5] = 9;   // already at its target of 5 + 4
    z.shell.palettes.saved[5] = 9;
    fade_in(con, z.shell.palettes);
    EXPECT_EQ(m.dac.rgb[0], 50);
    EXPECT_EQ(m.dac.rgb[5], 9);
}

TEST_F(PresentationTest, WithFadingOffTheBackgroundTouchesNoDacPort) {
    set_text_attribute(con, 0x1E);
    // Leave the DAC's indices half way through an entry: any access would move them.
    m.dac.set_read_index(5);
    m.dac.read_data();
    m.dac.set_write_index(7);
    m.dac.write_data(m.dac.rgb[21]);
    m.dac.write_data(m.dac.rgb[22]);
    const Dac before = m.dac;

    for (std::uint16_t flag : {0, 2, 0xFFFF}) {
        SCOPED_TRACE(flag);
        z.shell.fading_flag = flag;
        const std::uint64_t t = m.now_ns();
        show_background(con, z.shell.palettes, z.shell.fading_flag, two_rows);
        EXPECT_EQ(m.now_ns(), t);  // no retrace was waited for
        EXPECT_EQ(m.dac.rgb, before.rgb);
        EXPECT_EQ(m.dac.changes, before.changes);
        EXPECT_EQ(m.dac.read_index, 5);
        EXPECT_EQ(m.dac.read_component, 1);
        EXPECT_EQ(m.dac.write_index, 7);
        EXPECT_EQ(m.dac.write_component, 2);
    }
}

TEST_F(PresentationTest, BackgroundCopiesThePictureOverACleanScreenAndHidesTheCursor) {
    for (std::uint16_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        z.shell.fading_flag = flag;
        const DacPalette palette = m.dac.rgb;
        move_cursor(con, 5, 20);
        write_text(con, "left over");
        set_text_attribute(con, 0x17);
        set_cursor_shape(con, 6, 7);
        show_background(con, z.shell.palettes, z.shell.fading_flag, two_rows);

        EXPECT_EQ(row_text(1), std::string(80, 'A'));
        EXPECT_EQ(row_text(2), std::string(80, 'B'));
        EXPECT_EQ(attr_at(80, 2), 0x3B);
        EXPECT_EQ(row_text(20), std::string(80, ' '));  // below the picture: the clear screen's blanks
        EXPECT_EQ(attr_at(1, 3), 0x17);
        EXPECT_EQ(attr_at(80, 25), 0x17);
        EXPECT_EQ(m.bios_video.cursor_start, 0x20);
        EXPECT_EQ(m.bios_video.cursor_end, 0x20);
        EXPECT_EQ(m.dac.rgb, palette);  // faded back to where it was, or never touched
    }
}

TEST_F(PresentationTest, CursorShapes) {
    block_cursor(con);
    EXPECT_EQ(m.bios_video.cursor_start, 0);
    EXPECT_EQ(m.bios_video.cursor_end, 7);
    show_cursor(con);
    EXPECT_EQ(m.bios_video.cursor_start, 6);
    EXPECT_EQ(m.bios_video.cursor_end, 7);
    hide_cursor(con);
    EXPECT_EQ(m.bios_video.cursor_start, 0x20);
}
