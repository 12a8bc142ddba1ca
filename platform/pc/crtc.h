#pragma once
// CRT controller, index port 0x3D4, data port 0x3D5 (a 16-bit write to 0x3D4
// puts the index in the low byte and the value in the high byte).
//   0x08 preset row scan (bits 0-4)
//   0x0A cursor start (bit 5 hides the cursor), 0x0B cursor end
//   0x0C/0x0D start address high/low (in cells)
//   0x0E/0x0F cursor location high/low (in cells)
#include <array>
#include <cstdint>

#include "pc/port_bus.h"

struct Crtc final : PortDevice {
    static constexpr std::uint16_t index_port = 0x3D4, data_port = 0x3D5;

    std::array<std::uint8_t, 0x19> regs{};
    std::uint8_t index = 0;

    void write(std::uint8_t reg, std::uint8_t v) {
        if (reg < regs.size()) regs[reg] = v;
    }
    std::uint8_t read(std::uint8_t reg) const { return reg < regs.size() ? regs[reg] : 0; }

    std::uint16_t start_address() const { return std::uint16_t(regs[0x0C] << 8 | regs[0x0D]); }
    int preset_row_scan() const { return regs[0x08] & 0x1F; }
    std::uint16_t cursor_location() const { return std::uint16_t(regs[0x0E] << 8 | regs[0x0F]); }
    int cursor_start() const { return regs[0x0A] & 0x1F; }
    int cursor_end() const { return regs[0x0B] & 0x1F; }
    bool cursor_hidden() const { return (regs[0x0A] & 0x20) != 0; }

    void reset_mode3();

    std::uint8_t in(std::uint16_t port) override { return port == data_port ? read(index) : 0xFF; }
    void out(std::uint16_t port, std::uint8_t v) override {
        if (port == index_port)
            index = v;
        else
            write(index, v);
    }
};
