#pragma once
// The I/O port space. Each device claims the ports it answers when the
// machine is built (a range of consecutive port numbers); a read of a port
// nobody answers gives 0xFF, as an empty bus does, and a write to one is
// lost. A 16-bit output is two byte outputs, the low byte to the port and
// the high byte to the next one, which is how the CRT controller takes its
// index and value in one instruction.
#include <cstdint>
#include <vector>

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t in(std::uint16_t port) = 0;
    virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

class PortBus {
public:
    void claim(std::uint16_t first, std::uint16_t last, PortDevice& device);

    std::uint8_t in8(std::uint16_t port);
    void out8(std::uint16_t port, std::uint8_t value);
    void out16(std::uint16_t port, std::uint16_t value);

private:
    struct Claim {
        std::uint16_t first, last;
        PortDevice* device;
    };
    PortDevice* device_at(std::uint16_t port) const;
    std::vector<Claim> claims_;
};
