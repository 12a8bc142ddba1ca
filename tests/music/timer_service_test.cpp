// The timer service on the emulated timer, interrupt controller and clock,
// on machine time.
#include "zine/music/timer_service.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/machine_fixture.h"
#include "zine/music/music_state.h"

namespace {
class TimerTest : public MachineTest {
public:
    using MachineTest::con;
    int ticks = 0;

protected:
    MusicState music;
    void run_seconds(double s) { m.wait_ns(std::uint64_t(s * 1e9)); }
    const TimerCallback count_tick{[](void* t) { ++static_cast<TimerTest*>(t)->ticks; }, this};
};

bool is_bios_handler(const InterruptHandler& h) { return h.routine == &Machine::bios_timer_handler; }
}  // namespace

TEST_F(TimerTest, SetRateBeforeInstallChangesNothing) {
    timer_set_rate(music.timer, 70);
    EXPECT_EQ(m.pit.count(), 65536u);
    EXPECT_TRUE(is_bios_handler(m.vectors.vector8));
    run_seconds(1);
    EXPECT_EQ(m.bios_timer_calls, 18u);
}

TEST_F(TimerTest, InstallTwiceRemoveOnceRestoresTheStandardTimer) {
    timer_install(con, music.timer);
    InterruptHandler ours = m.vectors.vector8;
    EXPECT_FALSE(is_bios_handler(ours));
    timer_install(con, music.timer);
    EXPECT_EQ(m.vectors.vector8, ours);
    timer_set_rate(music.timer, 70);
    EXPECT_EQ(m.pit.count(), 17045u);
    timer_remove(music.timer);
    EXPECT_FALSE(timer_installed(music.timer));
    EXPECT_TRUE(is_bios_handler(m.vectors.vector8));
    EXPECT_EQ(m.pit.count(), 65536u);
    std::uint64_t before = m.bios_timer_calls;
    run_seconds(10);
    EXPECT_EQ(m.bios_timer_calls - before, 182u);
}

TEST_F(TimerTest, AtSeventyHertzThePreviousHandlerKeepsTheStandardPace) {
    int h0, m0, s0, c0;
    m.dos_clock.get_time(h0, m0, s0, c0);
    timer_install(con, music.timer);
    timer_set_rate(music.timer, 70);
    timer_set_callback(music.timer, &count_tick);
    for (int second = 0; second < 20; ++second) {
        std::uint64_t calls = m.bios_timer_calls;
        int t = ticks;
        run_seconds(1);
        EXPECT_TRUE(m.bios_timer_calls - calls == 18 || m.bios_timer_calls - calls == 19) << second;
        EXPECT_TRUE(ticks - t == 70 || ticks - t == 71) << second;
    }
    // Every interrupt is acknowledged once, by us or by the previous handler.
    EXPECT_EQ(m.pic.eoi_count, std::uint64_t(ticks));
    // 20 seconds on the DOS clock too (to within one of its ticks).
    int h1, m1, s1, c1;
    m.dos_clock.get_time(h1, m1, s1, c1);
    double elapsed = ((h1 - h0) * 3600 + (m1 - m0) * 60 + (s1 - s0)) + (c1 - c0) / 100.0;
    EXPECT_NEAR(elapsed, 20.0, 0.06);
}

TEST_F(TimerTest, TheCallbackIsNeverEnteredTwice) {
    struct Nesting {
        TimerTest* test;
        int depth = 0, deepest = 0;
    } nesting{this};
    const TimerCallback slow{[](void* user) {
                                 auto& n = *static_cast<Nesting*>(user);
                                 ++n.depth;
                                 n.deepest = std::max(n.deepest, n.depth);
                                 ++n.test->ticks;
                                 // lets the next tick in while this one still runs
                                 port_out(n.test->con, 0x20, 0x20);
                                 delay_ms(n.test->con, 40);
                                 --n.depth;
                             },
                             &nesting};
    timer_install(con, music.timer);
    timer_set_rate(music.timer, 70);
    timer_set_callback(music.timer, &slow);
    run_seconds(1);
    EXPECT_EQ(nesting.deepest, 1);
    EXPECT_GT(ticks, 10);
    EXPECT_GE(m.bios_timer_calls, 17u);  // the clock still keeps its pace
    // The callback stays across a removal; the next install replaces it.
    timer_remove(music.timer);
    timer_install(con, music.timer);
    timer_set_rate(music.timer, 70);
    int before = ticks;
    run_seconds(1);
    EXPECT_EQ(ticks, before);
}

TEST_F(TimerTest, DosClockIsSetFromTheRealTimeClock) {
    fix_clock(1997, 12, 31, 23, 59, 58);
    restore_dos_clock(con);
    DosClock expected;
    expected.set_time(23, 59, 58, 0);
    EXPECT_EQ(m.dos_clock.ticks, expected.ticks);
    EXPECT_EQ(m.dos_clock.year, 1997);
    EXPECT_EQ(m.dos_clock.month, 12);
    EXPECT_EQ(m.dos_clock.day, 31);

    // The clock's year counts from 1900: in this century DOS refuses the
    // date, which stays, while the time is taken.
    fix_clock(2025, 3, 4, 8, 59, 58);
    restore_dos_clock(con);
    expected.set_time(8, 59, 58, 0);
    EXPECT_EQ(m.dos_clock.ticks, expected.ticks);
    EXPECT_EQ(m.dos_clock.year, 1997);
    EXPECT_EQ(m.dos_clock.month, 12);
}
