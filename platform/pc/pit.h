#pragma once
// The programmable interval timer (8253/8254), input clock 1193182 Hz, and
// the PC speaker's gate that hangs on it.
//   0x43 control: bits 7-6 choose the channel; a control word resets that
//        channel's data port to its low byte
//   0x40, 0x41, 0x42 data of channels 0-2: the reload count, low byte then
//        high byte; 0 means 65536
//   0x61 bit 0 gates channel 2, bit 1 lets its output reach the speaker
// Channel 0 is the system timer: a full count takes effect at once, the
// ticks start again from that moment and a tick already requested goes.
// Channel 2 sounds the speaker while both bits of port 0x61 are set.
#include <array>
#include <cstdint>

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/port_bus.h"
#include "pc/speaker.h"

struct PitChannel {
    std::uint32_t count = 65536;  // reload value in effect
    bool loaded = false;          // a count has been written since power-on
    bool expect_high = false;
    std::uint8_t low_byte = 0;

    // True when the high byte completes a count, which then takes effect.
    bool write_data(std::uint8_t v);
};

class Pit final : public PortDevice {
public:
    static constexpr std::uint64_t input_hz = 1193182;
    static constexpr std::uint16_t channel0_port = 0x40, channel2_port = 0x42, control_port = 0x43, gate_port = 0x61;

    Pit(const MachineClock& clock, Pic& pic, Speaker& speaker) : clock_(clock), pic_(pic), speaker_(speaker) {}

    std::array<PitChannel, 3> channels;
    std::uint64_t base_ns = 0;     // channel 0: time of tick 0 of the current count
    std::uint64_t ticks_done = 0;  // channel 0: ticks delivered since base_ns
    std::uint8_t gate = 0;         // port 0x61

    std::uint32_t count() const { return channels[0].count; }
    std::uint64_t tick_ns(std::uint64_t n) const {
        return base_ns + std::uint64_t((unsigned __int128)n * count() * 1000000000ull / input_hz);
    }
    std::uint64_t next_tick_ns() const { return tick_ns(ticks_done + 1); }

    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t v) override;

private:
    void update_speaker();

    const MachineClock& clock_;
    Pic& pic_;
    Speaker& speaker_;
};
