#pragma once
// The timer service: takes over the system timer interrupt (vector 8),
// speeds the timer up, calls one routine on every tick and still passes
// every 65536 timer counts on to the previous handler, so the DOS clock
// keeps its pace. Also sets the DOS time and date from the real-time clock.
#include <atomic>
#include <cstdint>

#include "console/dos_services.h"

using TimerCallback = void (*)();

// The service's own state, kept in the magazine's state object.
struct TimerService {
    InterruptHandler previous_handler = nullptr;
    std::atomic<TimerCallback> callback{nullptr};  // replaced in one store
    std::uint16_t busy = 0;
    std::uint16_t installed = 0;
    std::uint16_t step = 0;
    std::uint16_t accumulator = 0;
};

void timer_install();
void timer_set_rate(std::uint16_t hz);  // 19 Hz or more
void timer_set_callback(TimerCallback routine);
void timer_remove();
void restore_dos_clock();

bool timer_installed();
