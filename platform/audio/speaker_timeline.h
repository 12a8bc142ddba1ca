#pragma once
// The PC speaker as an audio device's thread plays it: a block behind the
// machine, every tone exactly as long as it sounded on the machine.
//
// The machine's thread passes on every change with its machine time and
// tells how far machine time has gone. The device's thread, once a block,
// takes the tones of a stretch of machine time as long as the block. While
// the speaker is silent that stretch is placed afresh to end where machine
// time was last told, so the device follows the machine however either
// drifts, stalls or jumps (a program that computes lets machine time fall
// behind the host's clock and then catch up); only silence grows or
// shrinks. A change told too late for its place (machine time caught up
// after the block was taken) still sounds whole, from the start of the next
// block. While a tone sounds the stretches follow each other without a gap,
// so the tone keeps its length.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class SpeakerTimeline {
public:
    // Machine thread: the speaker sounds at `hz` (0: silent) from machine
    // time `t_ns` on, and machine time has reached `t_ns`. Times never go
    // back.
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
        // Every change up to the machine time read here has been written
        // before it (note() publishes the change first).
        const std::uint64_t noted = noted_ns_.load(std::memory_order_acquire);
        std::uint64_t r = read_.load(std::memory_order_relaxed);
        const std::uint64_t w = written_.load(std::memory_order_acquire);
        const std::uint64_t block_ns = std::uint64_t(n) * 1'000'000'000u / std::uint64_t(rate);
        // The block ends a frame past the machine time last told, so a
        // change made at that very moment sounds in this block.
        const std::uint64_t frame_ns = 1'000'000'000u / std::uint64_t(rate) + 1;
        const std::uint64_t behind_noted = noted + frame_ns > block_ns ? noted + frame_ns - block_ns : 0;
        // A tone held for many blocks while the device lags far behind: its
        // length gives way rather than the delay growing without end.
        const bool far_behind = cursor_ns_ + lag_limit_blocks * block_ns < behind_noted;
        if (hz_ == 0 || far_behind) {
            cursor_ns_ = behind_noted;
            if (r < w && changes_[std::size_t(r % changes_.size())].t_ns < cursor_ns_ && !far_behind)
                cursor_ns_ = changes_[std::size_t(r % changes_.size())].t_ns;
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
        for (; r < w; ++r) {
            const Change& c = changes_[std::size_t(r % changes_.size())];
            if (c.t_ns >= end_ns) break;
            // Only a change told late while a tone sounds lands before the
            // cursor: the tone has sounded on meanwhile and ends now.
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
    static constexpr std::uint64_t lag_limit_blocks = 4;
    struct Change {
        std::uint64_t t_ns = 0;
        std::uint32_t hz = 0;
    };
    std::array<Change, 1024> changes_{};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> noted_ns_{0};
    std::uint32_t last_hz_ = 0;    // machine thread only
    std::uint64_t cursor_ns_ = 0;  // device thread only, as is the next one
    std::uint32_t hz_ = 0;
};
