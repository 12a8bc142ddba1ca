#pragma once
// A music module in memory, as the module loader builds it and the sound kit
// plays it: the song header, up to 100 instruments and up to 128 patterns,
// each field read from the file's little-endian bytes where it stands.
#include <cstdint>

constexpr int song_header_bytes = 192;
constexpr int instrument_header_bytes = 64;
constexpr int max_instruments = 100;
constexpr int max_patterns = 128;
constexpr int max_orders = 128;

// Instrument flag bits.
constexpr std::uint16_t instrument_loops = 0x01;
constexpr std::uint16_t instrument_signed = 0x02;
constexpr std::uint16_t instrument_delta = 0x04;

inline std::uint16_t read_u16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

struct InstrumentHeader {
    std::uint8_t bytes[instrument_header_bytes];  // as read from the file
    // The data field. While the sample stays in system memory `samples` is the
    // loader's copy; once the card keeps its own copy, `card_ref` names it and
    // `samples` is empty.
    std::uint8_t* samples;
    std::uint32_t card_ref;

    std::uint16_t flags() const { return read_u16(bytes + 13); }
    std::uint8_t volume() const { return bytes[15]; }
    std::uint32_t length() const { return read_u32(bytes + 16); }
    std::uint32_t loop_start() const { return read_u32(bytes + 20); }
    std::uint32_t loop_end() const { return read_u32(bytes + 24); }
    std::uint16_t base_rate() const { return read_u16(bytes + 32); }
    bool has_data() const { return samples != nullptr || card_ref != 0; }
};

// A "PATT" chunk's data as read: a length word that counts the whole block,
// then the packed rows, in one allocation.
using PatternBlock = std::uint8_t;
inline std::uint16_t pattern_length(const PatternBlock* p) { return read_u16(p); }

// What the two records take in the magazine's own 16-bit memory, where a
// reference is a 4-byte far pointer: the instrument header with its data
// field inside its 64 bytes, and the module record with the song header and
// the 100 instrument and 128 pattern slots. The DOS heap is charged these,
// whatever the host's layout, so "Memory free" is the same on every host.
constexpr int far_pointer_bytes = 4;
constexpr int instrument_record_bytes = instrument_header_bytes;
constexpr int module_record_bytes = song_header_bytes + (max_instruments + max_patterns) * far_pointer_bytes;
static_assert(module_record_bytes == 1104);

struct MusicModule {
    std::uint8_t song[song_header_bytes];
    InstrumentHeader* instruments[max_instruments];
    PatternBlock* patterns[max_patterns];

    std::uint16_t order_count() const { return read_u16(song + 36); }
    std::uint16_t channel_count() const { return read_u16(song + 42); }
    std::uint8_t amplification() const { return song[45]; }
    std::uint8_t speed() const { return song[46]; }
    std::uint8_t tempo() const { return song[47]; }
    const std::uint8_t* panning() const { return song + 48; }
    const std::uint8_t* orders() const { return song + 64; }
};
