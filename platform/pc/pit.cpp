/*
 * Turns port writes into timer and speaker state. A channel's count arrives as two data writes,
 * and only the second, completing one restarts channel 0's ticks or recomputes the tone from
 * channel 2.
 */
#include "pc/pit.h"

bool PitChannel::write_data(std::uint8_t v) {
    if (!expect_high) {
        low_byte = v;
        expect_high = true;
        return false;
    }
    expect_high = false;
    // Writing 0x34 and then 0x12 gives 0x1234, a count of 4660.
    const std::uint32_t c = std::uint32_t(v) << 8 | low_byte;
    count = c == 0 ? 65536 : c;
    loaded = true;
    return true;
}

std::uint8_t Pit::in(std::uint16_t port) { return port == gate_port ? gate : 0xFF; }

void Pit::out(std::uint16_t port, std::uint8_t v) {
    switch (port) {
        case control_port: {
            const int channel = v >> 6;
            if (channel < 3) channels[std::size_t(channel)].expect_high = false;
            break;
        }
        case gate_port:
            gate = v;
            update_speaker();
            break;
        default: {
            // Ports 0x40 to 0x42 reach this case, giving channels 0 to 2.
            const std::size_t channel = std::size_t(port - channel0_port);
            if (!channels[channel].write_data(v)) break;
            if (channel == 0) {
                base_ns = clock_.now_ns();
                ticks_done = 0;
                pic_.irq0_requested = false;
            } else if (channel == 2) {
                update_speaker();
            }
            break;
        }
    }
}

void Pit::update_speaker() {
    const PitChannel& c = channels[2];
    const bool on = (gate & 3) == 3 && c.loaded;
    // A count of 1193 gives 1193182 / 1193 = 1000 Hz, rounded down.
    speaker_.set(clock_.now_ns(), on ? std::uint32_t(input_hz / c.count) : 0);
}
