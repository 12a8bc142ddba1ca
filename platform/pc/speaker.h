#pragma once
// The PC speaker: a square wave at the frequency of PIT channel 2 while its
// gate is on. Every change is recorded with its machine time, so the sound
// output (or a test) can replay it.
#include <cstddef>
#include <cstdint>
#include <vector>

struct SpeakerChange {
    std::uint64_t t_ns;
    std::uint32_t hz;  // 0: silent
};

struct Speaker {
    // Where nothing takes the changes away (no sound output), only the most
    // recent ones are kept, so a long run of beeps cannot fill the memory.
    static constexpr std::size_t max_changes = 1 << 16;

    std::uint32_t hz = 0;
    std::vector<SpeakerChange> changes;

    void set(std::uint64_t t_ns, std::uint32_t new_hz) {
        if (new_hz == hz) return;
        hz = new_hz;
        if (changes.size() == max_changes) changes.erase(changes.begin(), changes.begin() + max_changes / 2);
        changes.push_back({t_ns, new_hz});
    }
};
