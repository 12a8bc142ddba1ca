#pragma once
// The PC speaker: a square wave at the frequency of PIT channel 2 while its
// gate is on. Every change is recorded with its machine time, so the sound
// output (or a test) can replay it.
#include <cstdint>
#include <vector>

struct SpeakerChange {
    std::uint64_t t_ns;
    std::uint32_t hz;  // 0: silent
};

struct Speaker {
    std::uint32_t hz = 0;
    std::vector<SpeakerChange> changes;

    void set(std::uint64_t t_ns, std::uint32_t new_hz) {
        if (new_hz == hz) return;
        hz = new_hz;
        changes.push_back({t_ns, new_hz});
    }
};
