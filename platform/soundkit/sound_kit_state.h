#pragma once
// What tests and benchmarks may look at inside the sound kit.
#include <cstddef>
#include <cstdint>

struct KitState {
    bool initialised = false;
    bool playing = false;
    int card_type = 0;  // 0 silent, 1-4 Sound Blaster family, 5 Gravis Ultrasound
    int card_rate = 0;  // the rate the card mixes at
    int channels = 0;   // 1 mono, 2 stereo
    int bits = 0;       // 8 or 16
    bool interpolation = false;
    std::uint8_t volume = 0;
    std::uint16_t voices = 0;
    std::uint8_t amplification = 0;
    std::size_t card_memory_used = 0;
    std::uint64_t polls = 0;  // polls of an initialised kit over the whole run
};

KitState kit_state();
constexpr std::size_t gus_card_memory_bytes = 1024 * 1024;
