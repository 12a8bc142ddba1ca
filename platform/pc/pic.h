#pragma once
// The interrupt controller as far as the timer needs it: IRQ 0 is requested
// by the PIT, delivered while not in service and not masked, and an
// end-of-interrupt (0x20 written to port 0x20) clears the in-service bit.
// Port 0x21 is the mask register.
#include <cstdint>

#include "pc/port_bus.h"

struct Pic final : PortDevice {
    static constexpr std::uint16_t command_port = 0x20, mask_port = 0x21;

    bool irq0_requested = false;
    bool irq0_in_service = false;
    std::uint8_t mask = 0;
    std::uint64_t eoi_count = 0;

    void write_command(std::uint8_t v) {
        if (v == 0x20) {
            irq0_in_service = false;
            ++eoi_count;
        }
    }
    bool can_deliver_irq0() const { return irq0_requested && !irq0_in_service && !(mask & 1); }

    std::uint8_t in(std::uint16_t port) override { return port == mask_port ? mask : 0xFF; }
    void out(std::uint16_t port, std::uint8_t v) override {
        if (port == command_port)
            write_command(v);
        else
            mask = v;
    }
};
