/*
 * Answers a read of the clock's data port with one BCD register, taken afresh from the host's
 * local time or the fixed moment.
 */
#include "pc/rtc.h"

namespace {
// 59 becomes 0x59; only 0 to 99 fits.
std::uint8_t bcd(int v) { return std::uint8_t((v / 10) << 4 | (v % 10)); }
}  // namespace

std::uint8_t Rtc::read_data() const {
    std::tm t{};
    if (fixed) {
        t = *fixed;
    } else {
        std::time_t now = std::time(nullptr);
        localtime_r(&now, &t);
    }
    // The top bit doesn't select: 0x84 reads the hours too.
    switch (index & 0x7F) {
        case 0x00:
            // A leap second can give 60.
            return bcd(t.tm_sec > 59 ? 59 : t.tm_sec);
        case 0x02:
            return bcd(t.tm_min);
        case 0x04:
            return bcd(t.tm_hour);
        case 0x06:
            return bcd(t.tm_wday + 1);
        case 0x07:
            return bcd(t.tm_mday);
        case 0x08:
            return bcd(t.tm_mon + 1);
        case 0x09:
            return bcd(t.tm_year % 100);
        case 0x0B:
            return 0x02;  // 24-hour, BCD
        case 0x32:
            // tm_year counts from 1900: 124 gives century 20, year 24.
            return bcd(19 + t.tm_year / 100);
        default:
            return 0;
    }
}
