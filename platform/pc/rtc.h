#pragma once
// The real-time clock: index port 0x70, data port 0x71. Registers 0, 2, 4
// (seconds, minutes, hours), 7, 8, 9 (day, month, year of the century) and
// 0x32 (century) in BCD, read from the host's local time, or from a fixed
// moment a test sets.
#include <cstdint>
#include <ctime>
#include <optional>

#include "pc/port_bus.h"

struct Rtc final : PortDevice {
    static constexpr std::uint16_t index_port = 0x70, data_port = 0x71;

    std::uint8_t index = 0;
    std::optional<std::tm> fixed;  // a test's moment instead of the host's

    std::uint8_t read_data() const;

    std::uint8_t in(std::uint16_t port) override { return port == data_port ? read_data() : 0xFF; }
    void out(std::uint16_t port, std::uint8_t v) override {
        if (port == index_port) index = v;
    }
};
