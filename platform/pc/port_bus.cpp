/*
 * Routes each port access to the device whose claimed range holds the port; unclaimed reads give
 * 0xFF and unclaimed writes are dropped.
 */
#include "pc/port_bus.h"

void PortBus::claim(std::uint16_t first, std::uint16_t last, PortDevice& device) {
    claims_.push_back({first, last, &device});
}

PortDevice* PortBus::device_at(std::uint16_t port) const {
    // Where ranges overlap, the earliest claim wins.
    for (const Claim& c : claims_)
        if (port >= c.first && port <= c.last) return c.device;
    return nullptr;
}

std::uint8_t PortBus::in8(std::uint16_t port) {
    PortDevice* d = device_at(port);
    return d ? d->in(port) : 0xFF;
}

void PortBus::out8(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = device_at(port)) d->out(port, value);
}

void PortBus::out16(std::uint16_t port, std::uint16_t value) {
    // 0x1234 to port 0x40 sends 0x34 there, then 0x12 to 0x41.
    out8(port, std::uint8_t(value & 0xFF));
    out8(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}
