#pragma once
// Programmable interval timer, channel 0 (the system timer, IRQ 0).
//   0x43 control: 0x36 selects channel 0, low byte then high byte, mode 3
//   0x40 data: the reload count, low byte then high byte; 0 means 65536
// Input clock 1193182 Hz.
#include <cstdint>

struct Pit {
    static constexpr std::uint64_t input_hz = 1193182;

    std::uint32_t count = 65536;   // reload value in effect
    std::uint64_t base_ns = 0;     // time of tick 0 of the current count
    std::uint64_t ticks_done = 0;  // ticks delivered since base_ns
    bool expect_high = false;
    std::uint8_t low_byte = 0;

    void reset(std::uint64_t now_ns) {
        count = 65536;
        base_ns = now_ns;
        ticks_done = 0;
        expect_high = false;
    }
    std::uint64_t tick_ns(std::uint64_t n) const {
        return base_ns + std::uint64_t((unsigned __int128)n * count * 1000000000ull / input_hz);
    }
    std::uint64_t next_tick_ns() const { return tick_ns(ticks_done + 1); }

    void write_control(std::uint8_t v) {
        if ((v & 0xC0) == 0) expect_high = false;  // channel 0: low byte comes next
    }
    // Returns true when a full count has been written and takes effect.
    bool write_data(std::uint8_t v, std::uint64_t now_ns) {
        if (!expect_high) {
            low_byte = v;
            expect_high = true;
            return false;
        }
        expect_high = false;
        std::uint32_t c = std::uint32_t(v) << 8 | low_byte;
        count = c == 0 ? 65536 : c;
        base_ns = now_ns;
        ticks_done = 0;
        return true;
    }
};
