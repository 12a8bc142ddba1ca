// Devices of the PC one at a time, at their ports: the port bus, the timer
// chip with the speaker's gate, and the retrace status.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/frame_clock.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/speaker.h"

namespace {
// A device that notes what reaches it.
struct Latch final : PortDevice {
    std::uint16_t last_port = 0;
    std::uint8_t value = 0x42;
    std::uint8_t in(std::uint16_t port) override {
        last_port = port;
        return value;
    }
    void out(std::uint16_t port, std::uint8_t v) override {
        last_port = port;
        value = v;
    }
};
}  // namespace

TEST(PortBus, DevicesAnswerTheirPortsAndNobodyAnswersTheRest) {
    PortBus bus;
    Latch a, b;
    bus.claim(0x40, 0x43, a);
    bus.claim(0x3D4, 0x3D5, b);
    EXPECT_EQ(bus.in8(0x42), 0x42);
    EXPECT_EQ(a.last_port, 0x42);
    EXPECT_EQ(bus.in8(0x44), 0xFF);  // an empty bus
    bus.out8(0x44, 7);               // lost
    EXPECT_EQ(a.value, 0x42);
    bus.out16(0x3D4, 0x1234);  // low byte to the port, high byte to the next
    EXPECT_EQ(b.last_port, 0x3D5);
    EXPECT_EQ(b.value, 0x12);
}

TEST(TimerChip, ChannelTwoSoundsTheSpeakerWhileBothGateBitsAreSet) {
    MachineClock clock;
    Pic pic;
    Speaker speaker;
    Pit pit(clock, pic, speaker);
    pit.out(Pit::gate_port, 3);
    EXPECT_EQ(speaker.hz, 0u) << "no count loaded yet";
    pit.out(Pit::control_port, 0xB6);  // channel 2, low byte then high byte
    pit.out(Pit::channel2_port, 0x52);
    pit.out(Pit::channel2_port, 0x02);  // 594: 2008 Hz
    EXPECT_EQ(speaker.hz, 1193182u / 594);
    pit.out(Pit::gate_port, 1);  // the output no longer reaches the speaker
    EXPECT_EQ(speaker.hz, 0u);
    EXPECT_EQ(pit.in(Pit::gate_port), 1);
    ASSERT_EQ(speaker.changes.size(), 2u);
    EXPECT_EQ(pit.count(), 65536u) << "channel 0 stays at the standard rate";
}

TEST(TimerChip, ANewCountForChannelZeroTakesEffectAtOnce) {
    MachineClock clock;
    Pic pic;
    Speaker speaker;
    Pit pit(clock, pic, speaker);
    clock.advance_to(5'000'000);
    pit.ticks_done = 3;
    pic.irq0_requested = true;
    pit.out(Pit::control_port, 0x36);
    pit.out(Pit::channel0_port, 0x95);
    EXPECT_TRUE(pic.irq0_requested) << "half a count changes nothing";
    pit.out(Pit::channel0_port, 0x42);  // 17045: 70 Hz
    EXPECT_EQ(pit.count(), 17045u);
    EXPECT_FALSE(pic.irq0_requested);
    EXPECT_EQ(pit.ticks_done, 0u);
    EXPECT_EQ(pit.base_ns, 5'000'000u);
}

TEST(InputStatus, APollRepeatedAtOneInstantSpinsOnlyTheSecondTime) {
    Machine m;
    const std::uint64_t retrace_begins = frame_clock::frame_start_ns(1) - frame_clock::retrace_ns();
    EXPECT_EQ(m.in8(0x3DA) & 8, 0);
    EXPECT_EQ(m.in8(0x3DA) & 8, 0) << "a new wait sees the value once more at the same instant";
    EXPECT_EQ(m.now_ns(), 0u);
    EXPECT_EQ(m.in8(0x3DA) & 8, 8) << "the second repeat waits for the retrace";
    EXPECT_EQ(m.now_ns(), retrace_begins);
    EXPECT_EQ(m.in8(0x3DA) & 8, 8);
    EXPECT_EQ(m.in8(0x3DA) & 8, 0);
    EXPECT_EQ(m.now_ns(), frame_clock::frame_start_ns(1));
}
