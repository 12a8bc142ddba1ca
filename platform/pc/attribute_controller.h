#pragma once
// Attribute controller state that text mode uses: the 16 palette registers
// mapping a text colour to a DAC entry, and the blink enable of the mode
// control register (attribute bit 7 blinks instead of giving bright
// backgrounds).
#include <array>
#include <cstdint>

struct AttributeController {
    std::array<std::uint8_t, 16> palette{};
    bool blink_enabled = true;

    void reset_mode3() {
        palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
        blink_enabled = true;
    }
};
