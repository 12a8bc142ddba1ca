#pragma once
// A lock-free ring of stereo frames between one producer (the machine's
// thread, where the sound kit renders) and one consumer (an audio device's
// thread, or the machine's thread again for output on machine time).
//
// Positions count frames since the start and never wrap. The producer can
// drop everything queued so far: it moves a mark that the consumer skips to,
// so a stopped tune goes quiet at once without the producer touching the
// consumer's position.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

struct StereoFrame {
    std::int16_t left = 0, right = 0;
    bool operator==(const StereoFrame&) const = default;
};

class AudioRing {
public:
    explicit AudioRing(std::size_t capacity_frames) : frames_(capacity_frames) {}

    std::size_t capacity() const { return frames_.size(); }

    // Producer: frames written but not yet played.
    std::size_t queued() const {
        std::uint64_t w = write_.load(std::memory_order_relaxed);
        std::uint64_t r = std::max(read_.load(std::memory_order_acquire), drop_.load(std::memory_order_relaxed));
        return std::size_t(w - std::min(r, w));
    }

    // Producer: appends up to n frames; answers how many fitted.
    std::size_t write(const StereoFrame* in, std::size_t n) {
        std::uint64_t w = write_.load(std::memory_order_relaxed);
        std::uint64_t r = read_.load(std::memory_order_acquire);
        std::size_t space = frames_.size() - std::size_t(w - r);
        n = std::min(n, space);
        const std::size_t at = std::size_t(w % frames_.size());
        const std::size_t first = std::min(n, frames_.size() - at);  // up to the end, then from the start
        std::copy_n(in, first, frames_.begin() + std::ptrdiff_t(at));
        std::copy_n(in + first, n - first, frames_.begin());
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // Producer: everything written so far is never played.
    void drop_queued() { drop_.store(write_.load(std::memory_order_relaxed), std::memory_order_release); }

    // Consumer: takes up to n frames; answers how many came.
    std::size_t read(StereoFrame* out, std::size_t n) {
        std::uint64_t r = std::max(read_.load(std::memory_order_relaxed), drop_.load(std::memory_order_acquire));
        std::uint64_t w = write_.load(std::memory_order_acquire);
        n = std::min<std::size_t>(n, std::size_t(w - std::min(r, w)));
        const std::size_t at = std::size_t(r % frames_.size());
        const std::size_t first = std::min(n, frames_.size() - at);
        std::copy_n(frames_.begin() + std::ptrdiff_t(at), first, out);
        std::copy_n(frames_.begin(), n - first, out + first);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<StereoFrame> frames_;
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> drop_{0};
};
