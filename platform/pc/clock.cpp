/*
 * Runs machine time forward only, and measures host time from the clock's construction.
 */
#include "pc/clock.h"

#include <time.h>

namespace {
std::uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}
}  // namespace

MachineClock::MachineClock(bool realtime) : realtime_(realtime) {
    if (realtime_) host_origin_ns_ = monotonic_ns();
}

// Without real time this is machine time itself, so the two never differ.
std::uint64_t MachineClock::host_ns() const { return realtime_ ? monotonic_ns() - host_origin_ns_ : now_ns_; }

void MachineClock::advance_to(std::uint64_t t_ns) {
    if (t_ns > now_ns_) now_ns_ = t_ns;
}
