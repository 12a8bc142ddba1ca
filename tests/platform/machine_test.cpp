/*
 * Exercises the devices of a whole machine, some directly at their ports and some through the
 * console calls that drive them, and then checks the registers, memory and records they leave.
 * Time is the machine's own: waits and repeated polls move it on, so interrupts and frames can be
 * counted exactly for a given stretch of it.
 */
#include <gtest/gtest.h>

#include "pc/frame_clock.h"
#include "tests/support/machine_fixture.h"

using MachineDevices = MachineTest;

TEST_F(MachineDevices, DacPortsReadAndWrite768BytesInOrder) {
    // Port 0x3C8 sets the entry to write and 0x3C7 the entry to read. The data port 0x3C9 then
    // steps by itself through red, green and blue and on to the next entry, so one index is enough
    // for all 256 * 3 bytes.
    m.out8(0x3C8, 0);
    for (int i = 0; i < 768; ++i) m.out8(0x3C9, std::uint8_t((i * 7) & 63));
    m.out8(0x3C7, 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(m.in8(0x3C9), (i * 7) & 63) << i;
    // Writing from an index in the middle starts at that entry's red.
    m.out8(0x3C8, 10);
    // Entry 10 starts at byte 10 * 3 = 30, and the fourth write runs on into the red of entry 11,
    // byte 33.
    m.out8(0x3C9, 1);
    m.out8(0x3C9, 2);
    m.out8(0x3C9, 3);
    m.out8(0x3C9, 4);
    EXPECT_EQ(m.dac.rgb[30], 1);
    EXPECT_EQ(m.dac.rgb[32], 3);
    EXPECT_EQ(m.dac.rgb[33], 4);
}

// The DAC keeps six bits a component: the top two bits of a write are lost,
// so a fade or a palette file that overshoots 63 wraps instead of saturating.
TEST_F(MachineDevices, DacKeepsTheLowSixBitsOfEveryWrite) {
    const std::uint8_t written[] = {0x40, 0x7F, 0x95, 0xFF, 0xC1, 63};
    const std::uint8_t kept[] = {0x00, 0x3F, 0x15, 0x3F, 0x01, 63};
    m.out8(0x3C8, 5);
    for (std::uint8_t v : written) m.out8(0x3C9, v);
    m.out8(0x3C7, 5);
    for (std::uint8_t v : kept) EXPECT_EQ(m.in8(0x3C9), v);
}

TEST_F(MachineDevices, DisplayStartOf37LinesGivesStartAddress160AndPresetRowScan5) {
    // A text row is 16 lines high, so 37 lines are two rows and 5 lines: 2 * 80 = 160 cells for
    // the start address, and 5 for the preset row scan.
    set_display_start(con, 37);
    EXPECT_EQ(m.crtc.start_address(), 160);
    EXPECT_EQ(m.crtc.preset_row_scan(), 5);
    EXPECT_FALSE(frame_clock::in_retrace(m.now_ns()));  // returns once the retrace has ended
}

TEST_F(MachineDevices, RetraceBitRisesOncePerFrame) {
    int rises = 0;
    bool last = false;
    const std::uint64_t one_second = 1000000000ull;
    while (m.now_ns() < one_second) {
        bool now = (m.in8(0x3DA) & 8) != 0;
        // The read itself can move the clock on to the next change of the bit, so the time is
        // checked again here: a rise beyond the second must not count.
        if (now && !last && m.now_ns() < one_second) ++rises;
        last = now;
    }
    EXPECT_EQ(rises, 70);
    // And wait_vertical_retrace paces exactly one frame per call.
    wait_vertical_retrace(con);
    std::uint64_t f = m.frame();
    for (int i = 0; i < 10; ++i) wait_vertical_retrace(con);
    EXPECT_EQ(m.frame(), f + 10);
}

namespace {
// A handler that counts the ticks it sees on its machine.
struct TickCount {
    Machine* machine;
    int seen = 0;
};
void counting_handler(void* user) {
    auto& t = *static_cast<TickCount*>(user);
    ++t.seen;
    // The end-of-interrupt command. Without it the interrupt controller holds back every later
    // tick and the count stays at 1.
    t.machine->out8(0x20, 0x20);
}
}  // namespace

TEST_F(MachineDevices, Pit70HzGives70InterruptsPerSecond) {
    TickCount ticks{&m};
    m.vectors.vector8 = {counting_handler, &ticks};
    std::uint16_t step = std::uint16_t(1193182 / 70);
    EXPECT_EQ(step, 17045);
    m.out8(0x43, 0x36);
    // 17045 is 0x4295, sent as 0x95 and then 0x42. Seventy periods take 70 * 17045 = 1193150 of
    // the 1193182 timer clocks in a second, so the 70th tick just falls inside it.
    m.out8(0x40, std::uint8_t(step & 0xFF));
    m.out8(0x40, std::uint8_t(step >> 8));
    m.wait_ns(1000000000ull);
    EXPECT_EQ(ticks.seen, 70);
}

TEST_F(MachineDevices, StandardTimerRunsAt18Point2HzAndCountsTheDosClock) {
    std::uint32_t before = m.dos_clock.ticks;
    m.wait_ns(10ull * 1000000000ull);
    EXPECT_EQ(m.bios_timer_calls, 182u);
    // The tick count starts again from 0 at midnight. Adding a day before the modulo keeps the
    // difference right if the ten seconds cross it.
    EXPECT_EQ((m.dos_clock.ticks - before + DosClock::ticks_per_day) % DosClock::ticks_per_day, 182u);
}

TEST_F(MachineDevices, HandlerThatNeverAcknowledgesBlocksFurtherTimerInterrupts) {
    int seen = 0;
    m.vectors.vector8 = {[](void* count) { ++*static_cast<int*>(count); }, &seen};
    m.wait_ns(1000000000ull);
    EXPECT_EQ(seen, 1);
}

TEST_F(MachineDevices, BiosKeyboardGivesZeroThenScanCodeForExtendedKeys) {
    // The high byte of a code is the scan code and the low byte the character. 0x4800 has
    // character 0, so read_key gives 0 and keeps 0x48 for the next call, while read_key_code takes
    // both bytes at once.
    type({0x4800, 'a', 0x5300});
    EXPECT_TRUE(key_pressed(con));
    EXPECT_EQ(read_key(con), 0);
    EXPECT_TRUE(key_pressed(con));
    EXPECT_EQ(read_key(con), 0x48);
    EXPECT_EQ(read_key(con), 'a');
    EXPECT_EQ(read_key_code(con), 0x5300);
    EXPECT_FALSE(key_pressed(con));
}

TEST_F(MachineDevices, ModeSetBlanksAll32KiBAndResetsAdapter) {
    // Everything a mode set must restore is spoiled first, so that a part it leaves alone shows up
    // below.
    m.text.bytes.fill(0x41);
    m.dac.rgb.fill(5);
    m.crtc.write(0x0C, 3);
    m.crtc.write(0x08, 7);
    m.chargen.block0.fill(0xAA);
    set_video_mode(con, 3);
    for (std::size_t i = 0; i < m.text.bytes.size(); i += 2) {
        ASSERT_EQ(m.text.bytes[i], 0x20);
        ASSERT_EQ(m.text.bytes[i + 1], 0x07);
    }
    EXPECT_EQ(m.crtc.start_address(), 0);
    EXPECT_EQ(m.crtc.preset_row_scan(), 0);
    // Default colours: colour 6 is brown through palette register 20, 14 yellow.
    EXPECT_EQ(m.attributes.palette[6], 20);
    EXPECT_EQ(m.dac.rgb[20 * 3 + 0], 42);
    EXPECT_EQ(m.dac.rgb[20 * 3 + 1], 21);
    EXPECT_EQ(m.dac.rgb[62 * 3 + 1], 63);
    EXPECT_EQ(m.bios_video.cursor_start, 6);
    EXPECT_EQ(m.bios_video.cursor_end, 7);
    Machine fresh;
    EXPECT_EQ(m.chargen.fnv1a(), fresh.chargen.fnv1a());
}

TEST_F(MachineDevices, CursorTypesTranslateToTheSixteenLineCell) {
    struct Case {
        // Shapes are given for a cell of 8 lines: 6 to 7 becomes 13 to 14, and the full block 0 to
        // 7 becomes 0 to 15. Bit 5, 0x20, hides the cursor and has to come through unchanged.
        std::uint8_t start, end, crtc_start, crtc_end;
    } cases[] = {{6, 7, 13, 14}, {0, 7, 0, 15}, {0x20, 0x20, 0x20, 0x20}};
    for (auto c : cases) {
        set_cursor_shape(con, c.start, c.end);
        EXPECT_EQ(m.crtc.read(0x0A), c.crtc_start) << int(c.start);
        EXPECT_EQ(m.crtc.read(0x0B), c.crtc_end) << int(c.start);
    }
    EXPECT_TRUE(m.crtc.cursor_hidden());
}

TEST_F(MachineDevices, UserFontKeepsTheLowerScanLinesOfTheBuiltInFont) {
    std::uint8_t glyphs[256 * 14];
    for (auto& b : glyphs) b = 0xFF;
    std::uint8_t line15 = m.chargen.block0['_' * 32 + 15];
    load_user_font(con, glyphs, 14, 256, 0);
    EXPECT_EQ(m.chargen.block0['A' * 32 + 13], 0xFF);
    EXPECT_EQ(m.chargen.block0['_' * 32 + 15], line15);
}

TEST_F(MachineDevices, RealTimeClockReadsBcd) {
    fix_clock(1997, 12, 31, 23, 59, 58);
    // The register number goes to port 0x70 and the value comes back from 0x71, one decimal digit
    // in each half byte: 58 seconds read as 0x58.
    auto reg = [&](std::uint8_t r) {
        m.out8(0x70, r);
        return m.in8(0x71);
    };
    EXPECT_EQ(reg(0), 0x58);
    EXPECT_EQ(reg(2), 0x59);
    EXPECT_EQ(reg(4), 0x23);
    EXPECT_EQ(reg(7), 0x31);
    EXPECT_EQ(reg(8), 0x12);
    EXPECT_EQ(reg(9), 0x97);
}

TEST_F(MachineDevices, SpeakerRecordsItsTones) {
    speaker_tone(con, 2000);
    m.wait_ns(75000000);
    speaker_off(con);
    ASSERT_EQ(m.speaker.changes.size(), 2u);
    // The timer takes only whole counts: 1193182 / 2000 is cut to 596, and the tone recorded is
    // the one this count gives, 2001 Hz.
    EXPECT_EQ(m.speaker.changes[0].hz, 1193182u / 596);
    EXPECT_EQ(m.speaker.changes[1].hz, 0u);
    EXPECT_EQ(m.speaker.changes[1].t_ns - m.speaker.changes[0].t_ns, 75000000u);
}
