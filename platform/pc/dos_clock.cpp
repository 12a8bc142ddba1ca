/*
 * Keeps the time of day as a tick count and the date as plain fields, converting to hours and
 * minutes only when asked.
 */
#include "pc/dos_clock.h"

#include <ctime>

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}
}  // namespace

void DosClock::tick() {
    if (++ticks < ticks_per_day) return;
    // The tick that reaches ticks_per_day becomes tick 0 of the next day, so the stored count
    // stays below it.
    ticks = 0;
    if (++day > days_in_month(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

bool DosClock::set_time(int h, int m, int s, int hs) {
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || hs < 0 || hs > 99) return false;
    std::uint64_t centis = ((std::uint64_t(h) * 60 + m) * 60 + s) * 100 + hs;
    // A tick lasts 65536/1193180 s, hence 6553600 for hundredths. Division rounds down here and in
    // get_time: noon stores 786520 ticks and reads back as 11:59:59.99.
    ticks = std::uint32_t(centis * 1193180 / 6553600);
    return true;
}

bool DosClock::set_date(int y, int m, int d) {
    if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return false;
    year = y;
    month = m;
    day = d;
    return true;
}

void DosClock::get_time(int& h, int& m, int& s, int& hs) const {
    std::uint64_t centis = std::uint64_t(ticks) * 6553600 / 1193180;
    hs = int(centis % 100);
    std::uint64_t secs = centis / 100;
    s = int(secs % 60);
    m = int(secs / 60 % 60);
    h = int(secs / 3600);
}

void DosClock::set_from_host() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // A host date outside 1980-2099 is refused by set_date and becomes the last day it accepts.
    if (!set_date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday)) set_date(2099, 12, 31);
    set_time(t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec, 0);
}
