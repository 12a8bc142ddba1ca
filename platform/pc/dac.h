#pragma once
// The DAC: 256 entries of red, green, blue, 0-63 each.
//   0x3C7 write: read index (reading starts at that entry, red first)
//   0x3C8 write: write index (writing starts at that entry, red first)
//   0x3C9 read/write: one component; after blue the index moves to the next entry
#include <array>
#include <cstdint>

#include "pc/port_bus.h"

struct Dac final : PortDevice {
    static constexpr std::uint16_t read_index_port = 0x3C7, write_index_port = 0x3C8, data_port = 0x3C9;

    std::array<std::uint8_t, 768> rgb{};
    std::uint8_t read_index = 0, read_component = 0;
    std::uint8_t write_index = 0, write_component = 0;
    std::uint32_t changes = 0;  // counts writes, so a frontend can tell a fade step

    void set_read_index(std::uint8_t i) {
        read_index = i;
        read_component = 0;
    }
    void set_write_index(std::uint8_t i) {
        write_index = i;
        write_component = 0;
    }
    std::uint8_t read_data();
    void write_data(std::uint8_t v);
    void load_default();

    std::uint8_t in(std::uint16_t port) override { return port == data_port ? read_data() : 0xFF; }
    void out(std::uint16_t port, std::uint8_t v) override {
        if (port == read_index_port)
            set_read_index(v);
        else if (port == write_index_port)
            set_write_index(v);
        else
            write_data(v);
    }
};
