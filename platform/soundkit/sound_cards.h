#pragma once
// The sound cards setup offers and the sound kit drives, as numbers: the card
// types of "SOUND.CFG", the jumper settings a card answers at (the port
// range, the IRQ lines and DMA channels), the mixing rates, and the rate the
// original Sound Blaster and the Pro cannot mix faster than.
#include <array>
#include <cstdint>

#include "soundkit/sound_card_config.h"

namespace sound_card {

enum Type : std::uint8_t {
    none = 0,
    sound_blaster = 1,
    sound_blaster_2 = 2,
    sound_blaster_pro = 3,
    sound_blaster_16 = 4,
    gravis_ultrasound = 5,
};
constexpr int type_count = 6;  // any type above the last is the silent driver

constexpr std::uint16_t first_port = 0x210;
constexpr std::uint16_t port_step = 0x10;
constexpr int port_count = 8;  // 0x210 to 0x280
constexpr std::array<std::uint8_t, 8> irq_lines = {2, 3, 5, 7, 10, 11, 12, 15};
constexpr std::array<std::uint8_t, 3> dma_channels = {0, 1, 3};
constexpr std::array<std::uint16_t, 8> mixing_rates = {8000, 12000, 16000, 20000, 22000, 28000, 36000, 44100};

// The original Sound Blaster and the Pro (in stereo) mix at this rate at most.
constexpr std::uint16_t slow_card_rate_limit = 22050;
constexpr bool rate_limited(std::uint8_t type) { return type == sound_blaster || type == sound_blaster_pro; }

constexpr std::uint16_t port_at(int index) { return std::uint16_t(first_port + port_step * index); }

// Whether a card is set to a port, IRQ line and DMA channel its jumpers offer.
constexpr bool answers_at(const SoundCardConfig& c) {
    bool port = c.port >= first_port && c.port <= port_at(port_count - 1) && (c.port - first_port) % port_step == 0;
    bool irq = false, dma = false;
    for (std::uint8_t line : irq_lines) irq = irq || c.irq == line;
    for (std::uint8_t channel : dma_channels) dma = dma || c.dma == channel;
    return port && irq && dma;
}

}  // namespace sound_card
