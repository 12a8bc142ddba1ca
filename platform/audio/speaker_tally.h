#pragma once
// The PC speaker as an audio device's thread hears it. The machine's thread
// notes the speaker at every step of machine time; the device's thread,
// once a block, asks what to play: the tone for the whole block while the
// speaker sounds, else the tone for as long as it sounded since the last
// block. A device that takes its sound in long blocks would otherwise miss
// a beep that begins and ends between two of them (a 75 ms bell between
// blocks of 93 ms).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

class SpeakerTally {
public:
    // Machine thread: machine time is now `t_ns` and the speaker sounds at
    // `hz` (0: silent) from here on.
    void note(std::uint64_t t_ns, std::uint32_t hz) {
        if (last_hz_ != 0 && t_ns > last_t_ns_) {
            tone_hz_.store(last_hz_, std::memory_order_relaxed);
            sounded_ns_.fetch_add(t_ns - last_t_ns_, std::memory_order_release);
        }
        last_t_ns_ = t_ns;
        last_hz_ = hz;
        hz_now_.store(hz, std::memory_order_release);
    }

    struct Tone {
        std::uint32_t hz = 0;
        std::size_t frames = 0;  // from the start of the block
    };
    // Device thread: the tone for the next block of n frames at `rate`.
    Tone take(std::size_t n, int rate) {
        const std::uint64_t sounded = sounded_ns_.exchange(0, std::memory_order_acquire);
        if (const std::uint32_t hz = hz_now_.load(std::memory_order_acquire); hz != 0) return {hz, n};
        const std::size_t frames = std::size_t(sounded * std::uint64_t(rate) / 1'000'000'000u);
        return {tone_hz_.load(std::memory_order_relaxed), std::min(n, frames)};
    }

private:
    std::uint64_t last_t_ns_ = 0;  // machine thread only
    std::uint32_t last_hz_ = 0;
    std::atomic<std::uint32_t> hz_now_{0};
    std::atomic<std::uint32_t> tone_hz_{0};     // the last tone that sounded
    std::atomic<std::uint64_t> sounded_ns_{0};  // since the device's last block
};
