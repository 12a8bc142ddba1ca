// A RIFF "DSMF" music module held in memory by the content tools (the tune
// compiler and the MOD converter), before it is written out or after it was
// read back for checking.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dsmf {

constexpr int kRowsPerPattern = 64;
constexpr int kMaxChannels = 16;
constexpr int kMaxOrders = 128;
constexpr int kMaxInstruments = 100;
constexpr int kMaxPatterns = 128;
constexpr uint32_t kMaxSampleLength = 65535;

// Note numbers as the players read this format: 49 plays a sample at its base
// rate, each step is a semitone, 1..108 are valid (C-0 .. B-8).
constexpr int kBaseRateNote = 49;
constexpr int kLowestNote = 1;
constexpr int kHighestNote = 108;

// One channel of one row. Absent parts are simply not stored in the file.
struct Cell {
    uint8_t note = 0;        // 0: none
    uint8_t instrument = 0;  // 0: none; instruments count from 1
    int volume = -1;         // -1: none, else 0..64
    bool has_effect = false;
    uint8_t effect = 0;  // classic tracker command 0x0..0xF
    uint8_t param = 0;

    bool empty() const { return note == 0 && instrument == 0 && volume < 0 && !has_effect; }
    bool operator==(const Cell&) const = default;
};

struct Pattern {
    // rows[row][channel]
    std::array<std::array<Cell, kMaxChannels>, kRowsPerPattern> rows{};
};

// How the sample bytes are stored in the file: plain signed bytes, or the
// differences between neighbouring signed samples.
enum class SampleStorage { kSigned, kDelta };

struct Instrument {
    std::string file_name;  // up to 12 characters (13-byte field, NUL kept)
    std::string name;       // up to 27 characters
    uint8_t volume = 64;    // 0..64
    uint16_t base_rate = 8363;
    bool loops = false;
    uint32_t loop_start = 0;
    uint32_t loop_end = 0;  // exclusive
    SampleStorage storage = SampleStorage::kSigned;
    std::vector<int8_t> samples;  // always the decoded signed sample values
};

struct Song {
    std::string name;            // up to 27 characters
    int channels = 4;            // 1..16
    uint8_t global_volume = 64;  // 0..64
    uint8_t amplification = 48;  // 1..127, or 128 for "choose by channel count"
    uint8_t speed = 6;
    uint8_t tempo = 125;
    std::array<uint8_t, kMaxChannels> panning{};  // 0 left .. 64 centre .. 128 right
    std::vector<uint8_t> orders;                  // pattern numbers, counting from 0
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
};

// Instrument header flag bits.
constexpr uint16_t kFlagLoop = 0x01;
constexpr uint16_t kFlagSigned = 0x02;
constexpr uint16_t kFlagDelta = 0x04;

// Serialises a song. Throws std::invalid_argument naming the first field
// that does not fit the format (too many channels, a sample of 64 KB, ...).
std::vector<uint8_t> write_song(const Song& song);

// Parses a module the way the magazine's loader does, but strictly: every
// size must agree, and patterns must hold exactly 64 rows. Throws
// std::runtime_error with the reason on any deviation.
Song read_song(const std::vector<uint8_t>& bytes);

// Packs one pattern into the bytes after its length word, and back.
std::vector<uint8_t> pack_pattern(const Pattern& pattern, int channels);
Pattern unpack_pattern(const uint8_t* data, size_t size);

}  // namespace dsmf
