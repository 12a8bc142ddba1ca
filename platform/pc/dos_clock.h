#pragma once
// The DOS clock of the machine: the BIOS tick count since midnight (advanced
// by the standard timer handler 18.2 times a second) and the date. Programs
// set it; the host's clock is never touched.
#include <cstdint>

struct DosClock {
    static constexpr std::uint32_t ticks_per_day = 0x1800B0;

    std::uint32_t ticks = 0;
    int year = 1980, month = 1, day = 1;

    void tick();
    // Both answer false, and change nothing, when DOS would refuse the value.
    bool set_time(int hours, int minutes, int seconds, int hundredths);
    bool set_date(int year, int month, int day);
    void get_time(int& hours, int& minutes, int& seconds, int& hundredths) const;
    void set_from_host();
};
