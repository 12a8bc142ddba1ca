#pragma once
// The timer service: takes over the system timer interrupt (vector 8),
// speeds the timer up, calls one routine on every tick and still passes
// every 65536 timer counts on to the previous handler, so the DOS clock
// keeps its pace. Also sets the DOS time and date from the real-time clock.
#include <atomic>
#include <cstdint>

#include "console/console.h"
#include "console/dos_services.h"

// The routine called on every tick, with its data. The service holds a
// pointer to one, so a new callback replaces the old in one store; the
// record itself must outlive its use.
struct TimerCallback {
    void (*routine)(void* user);
    void* user;
};

// The service's own state, kept in the music's state. While installed it
// remembers the console it was installed on: the tick handler runs at
// interrupt time with nothing else to go by.
struct TimerService {
    InterruptHandler previous_handler;
    std::atomic<const TimerCallback*> callback{nullptr};  // replaced in one store
    std::uint16_t busy = 0;
    std::uint16_t installed = 0;
    std::uint16_t step = 0;
    std::uint16_t accumulator = 0;
    Console* console = nullptr;
};

void timer_install(Console& con, TimerService& t);
void timer_set_rate(TimerService& t, std::uint16_t hz);  // 19 Hz or more
void timer_set_callback(TimerService& t, const TimerCallback* callback);
void timer_remove(TimerService& t);
void restore_dos_clock(Console& con);

bool timer_installed(const TimerService& t);
