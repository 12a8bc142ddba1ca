// The classic ProTracker module: "M.K." signature, 31 samples, 4 channels,
// 64-row patterns of 4-byte cells, big-endian word counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mod2dsm {

struct ModSample {
    std::string name;
    int finetune = 0;          // -8..7, eighths of a semitone
    int volume = 0;            // 0..64
    uint32_t loop_start = 0;   // bytes
    uint32_t loop_length = 0;  // bytes; 2 or less means no loop
    std::vector<int8_t> data;
};

struct ModCell {
    int period = 0;  // 0: no note
    int sample = 0;  // 0: none, 1..31
    int effect = 0;
    int param = 0;
};

using ModPattern = std::array<std::array<ModCell, 4>, 64>;

struct ModSong {
    std::string title;
    std::array<ModSample, 31> samples;
    std::vector<uint8_t> orders;  // song length entries
    std::vector<ModPattern> patterns;
};

// Throws std::runtime_error when the bytes are not a 4-channel "M.K." module
// or are cut short. Sample data missing at the very end is a common defect
// of old files and is read as silence.
ModSong parse_mod(const std::vector<uint8_t>& bytes);

// Builds the file from a song (used by tests to make modules of their own).
std::vector<uint8_t> write_mod(const ModSong& song);

}  // namespace mod2dsm
