#pragma once
// Machine time. Time passes only while a program waits; in a headless run the
// clock is virtual (a wait jumps at once), otherwise it follows the host's
// monotonic clock: the machine has its host sleep until each deadline first.
#include <cstdint>

class MachineClock {
public:
    explicit MachineClock(bool realtime = false);

    bool realtime() const { return realtime_; }
    std::uint64_t now_ns() const { return now_ns_; }

    // Moves machine time forward to t (never backwards).
    void advance_to(std::uint64_t t_ns);

    // In real time: where the host clock stands, in machine nanoseconds.
    std::uint64_t host_ns() const;
    // In real time: the host clock moves back by `ns`, time the machine does
    // not live through (a browser tab that was frozen for minutes), as the
    // monotonic clock leaves out a host's suspend.
    void skip_host_time(std::uint64_t ns) { host_origin_ns_ += ns; }

private:
    bool realtime_;
    std::uint64_t now_ns_ = 0;
    std::uint64_t host_origin_ns_ = 0;
};
