#pragma once
// The adapter's frame timing in mode 3: 70.086 frames a second, with the
// vertical retrace as a short window (2 of 449 scan lines) at the end of
// each frame. Port 0x3DA bit 3 is set while the retrace lasts.
#include <cstdint>

namespace frame_clock {

constexpr std::uint64_t frames_per_1000_s = 70086;

// Start of frame k in machine nanoseconds.
inline std::uint64_t frame_start_ns(std::uint64_t k) {
    return std::uint64_t((unsigned __int128)k * 1000000000000ull / frames_per_1000_s);
}

// Index of the frame that is being shown at time t.
inline std::uint64_t frame_at(std::uint64_t t_ns) {
    std::uint64_t k = std::uint64_t((unsigned __int128)t_ns * frames_per_1000_s / 1000000000000ull);
    while (frame_start_ns(k + 1) <= t_ns) ++k;
    while (k > 0 && frame_start_ns(k) > t_ns) --k;
    return k;
}

// Length of the retrace window before each frame start.
inline std::uint64_t retrace_ns() { return frame_start_ns(1) * 2 / 449; }

inline bool in_retrace(std::uint64_t t_ns) { return frame_start_ns(frame_at(t_ns) + 1) - retrace_ns() <= t_ns; }

// The next moment after t at which bit 3 changes.
inline std::uint64_t next_edge_ns(std::uint64_t t_ns) {
    std::uint64_t end = frame_start_ns(frame_at(t_ns) + 1);
    std::uint64_t begin = end - retrace_ns();
    return t_ns < begin ? begin : end;
}

}  // namespace frame_clock
