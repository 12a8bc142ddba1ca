#pragma once
// The PC speaker as an audio device's thread plays it: one block behind
// machine time, so a tone sounds exactly as long as it sounded on the
// machine, however long the device's blocks are (a 75 ms bell between two
// blocks of 186 ms is neither lost nor stretched). The machine's thread
// notes every step of machine time with the speaker's frequency; the
// device's thread, once a block, takes the tones of the stretch of machine
// time that ended a block ago.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class SpeakerTimeline {
public:
    // Machine thread: machine time is now `t_ns` and the speaker sounds at
    // `hz` (0: silent) from here on.
    void note(std::uint64_t t_ns, std::uint32_t hz) {
        if (hz != last_hz_) {
            const std::uint64_t w = written_.load(std::memory_order_relaxed);
            // Full only while no device takes the changes: nobody hears them.
            if (w - read_.load(std::memory_order_acquire) < changes_.size()) {
                changes_[std::size_t(w % changes_.size())] = {t_ns, hz};
                written_.store(w + 1, std::memory_order_release);
            }
            last_hz_ = hz;
        }
        noted_ns_.store(t_ns, std::memory_order_release);
    }

    // A tone in frames [first, end) of a block.
    struct Run {
        std::size_t first = 0, end = 0;
        std::uint32_t hz = 0;
    };
    static constexpr std::size_t max_runs = 32;  // more changes in one block merge into the last run
    struct Tones {
        std::array<Run, max_runs> runs;
        std::size_t count = 0;
    };

    // Device thread: the tones of the next block of n frames at `rate`.
    Tones take(std::size_t n, int rate) {
        const std::uint64_t noted = noted_ns_.load(std::memory_order_acquire);
        const std::uint64_t block_ns = std::uint64_t(n) * 1'000'000'000u / std::uint64_t(rate);
        if (!started_ || noted > cursor_ns_ + 3 * block_ns) {
            // The first block, or the device fell far behind (or the machine
            // ran ahead): from one block behind the machine again. Changes
            // before then only set the state.
            started_ = true;
            cursor_ns_ = noted > block_ns ? noted - block_ns : 0;
        }
        const std::uint64_t end_ns = cursor_ns_ + block_ns;
        Tones tones;
        std::size_t frame = 0;
        auto sound = [&](std::size_t until) {
            if (hz_ == 0 || until <= frame) return;
            if (tones.count == max_runs) {
                tones.runs[max_runs - 1].end = until;
            } else {
                tones.runs[tones.count++] = {frame, until, hz_};
            }
        };
        std::uint64_t r = read_.load(std::memory_order_relaxed);
        const std::uint64_t w = written_.load(std::memory_order_acquire);
        for (; r < w; ++r) {
            const Change& c = changes_[std::size_t(r % changes_.size())];
            if (c.t_ns >= end_ns) break;
            const std::uint64_t offset_ns = c.t_ns > cursor_ns_ ? c.t_ns - cursor_ns_ : 0;
            const auto at = std::size_t(offset_ns * std::uint64_t(rate) / 1'000'000'000u);
            sound(at);
            if (at > frame) frame = at;
            hz_ = c.hz;
        }
        read_.store(r, std::memory_order_release);
        sound(n);
        cursor_ns_ = end_ns;
        return tones;
    }

private:
    struct Change {
        std::uint64_t t_ns = 0;
        std::uint32_t hz = 0;
    };
    std::array<Change, 1024> changes_{};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> noted_ns_{0};
    std::uint32_t last_hz_ = 0;  // machine thread only
    bool started_ = false;       // device thread only, as are the next two
    std::uint64_t cursor_ns_ = 0;
    std::uint32_t hz_ = 0;
};
