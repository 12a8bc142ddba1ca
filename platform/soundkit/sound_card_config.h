#pragma once
// "SOUND.CFG": the sound card that setup describes and the magazine plays
// through. Eight bytes, little-endian, no header.
#include <cstdint>

struct SoundCardConfig {
    std::uint8_t card_type = 0;  // 0 none, 1-4 Sound Blaster family, 5 Gravis Ultrasound, above 5 none
    std::uint8_t reserved = 0;
    std::uint16_t port = 0x220;
    std::uint8_t irq = 7;
    std::uint8_t dma = 1;
    std::uint16_t rate = 16000;
};

constexpr const char* sound_config_file_name = "SOUND.CFG";
constexpr int sound_config_bytes = 8;

inline void encode_sound_config(const SoundCardConfig& c, std::uint8_t out[8]) {
    out[0] = c.card_type;
    out[1] = c.reserved;
    out[2] = std::uint8_t(c.port & 0xFF);
    out[3] = std::uint8_t(c.port >> 8);
    out[4] = c.irq;
    out[5] = c.dma;
    out[6] = std::uint8_t(c.rate & 0xFF);
    out[7] = std::uint8_t(c.rate >> 8);
}

inline SoundCardConfig decode_sound_config(const std::uint8_t in[8]) {
    SoundCardConfig c;
    c.card_type = in[0];
    c.reserved = in[1];
    c.port = std::uint16_t(in[2] | in[3] << 8);
    c.irq = in[4];
    c.dma = in[5];
    c.rate = std::uint16_t(in[6] | in[7] << 8);
    return c;
}
