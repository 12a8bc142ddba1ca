#include "pc/dac.h"

std::uint8_t Dac::read_data() {
    std::uint8_t v = rgb[std::size_t(read_index) * 3 + read_component];
    if (++read_component == 3) {
        read_component = 0;
        ++read_index;
    }
    return v;
}

void Dac::write_data(std::uint8_t v) {
    rgb[std::size_t(write_index) * 3 + write_component] = v & 0x3F;
    ++changes;
    if (++write_component == 3) {
        write_component = 0;
        ++write_index;
    }
}

// Entries 0-63 hold the 64 colours of the EGA-compatible text palette
// (bits: 0 blue, 1 green, 2 red at two thirds; 3 blue, 4 green, 5 red at one
// third); the rest are black, as the mode set leaves them.
void Dac::load_default() {
    rgb.fill(0);
    for (int i = 0; i < 64; ++i) {
        auto component = [i](int hi, int lo) { return std::uint8_t(((i >> hi) & 1) * 42 + ((i >> lo) & 1) * 21); };
        rgb[std::size_t(i) * 3 + 0] = component(2, 5);
        rgb[std::size_t(i) * 3 + 1] = component(1, 4);
        rgb[std::size_t(i) * 3 + 2] = component(0, 3);
    }
    read_index = write_index = 0;
    read_component = write_component = 0;
    ++changes;
}
