#pragma once
// The adapter's input status register 1, port 0x3DA: bits 3 and 0 are set
// while the vertical retrace lasts (see frame_clock.h).
//
// Programs wait for the retrace by polling this port in a loop. Machine time
// stands still between waits, so a loop that keeps polling at one instant
// and keeps seeing one value is spinning: such a poll waits for the next
// edge instead, and a wait costs nothing however long it is. One repeat at
// an instant is no spin yet, only the second: one wait often ends on the
// very value the next begins with (a loop that waits for the retrace to end
// is followed by one that first waits while a retrace lasts), and on the
// hardware that next loop reads the port a moment later and sees the same
// value once before it would begin to spin.
#include <cstdint>

#include "pc/port_bus.h"

class Machine;

class InputStatus final : public PortDevice {
public:
    static constexpr std::uint16_t port = 0x3DA;
    static constexpr std::uint8_t retrace_bits = 0x09;

    explicit InputStatus(Machine& machine) : machine_(machine) {}

    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t, std::uint8_t) override {}

private:
    std::uint8_t status() const;

    Machine& machine_;
    std::uint64_t last_read_ns_ = ~0ull;
    std::uint8_t last_value_ = 0;
    int repeats_ = 0;  // reads at last_read_ns_ that saw last_value_ again
};
