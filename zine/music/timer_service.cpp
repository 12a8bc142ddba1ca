// The timer service on the PC's 8253/8254 timer (channel 0: control port
// 0x43, data port 0x40, input clock 1193182 Hz), the 8259 interrupt
// controller (end of interrupt: 0x20 to port 0x20) and the MC146818
// real-time clock (index port 0x70, data port 0x71, BCD values).
#include "zine/music/timer_service.h"

#include <atomic>

#include "console/console.h"
#include "pc/machine.h"

namespace {
constexpr std::uint32_t timer_input_hz = 1193182;

InterruptHandler previous_handler = nullptr;
std::atomic<TimerCallback> callback{nullptr};  // replaced in one store
std::uint16_t busy = 0;
std::uint16_t installed = 0;
std::uint16_t step = 0;
std::uint16_t accumulator = 0;

void do_nothing() {}

void program_timer(std::uint16_t count) {
    disable_interrupts();
    port_out(0x43, 0x36);  // channel 0, low byte then high byte, mode 3, binary
    port_out(0x40, std::uint8_t(count & 0xFF));
    port_out(0x40, std::uint8_t(count >> 8));
    enable_interrupts();
}

// Runs on every timer interrupt. The callback comes first; the previous
// handler then runs whenever the summed counts pass 65536, and it
// acknowledges the interrupt controller itself.
void tick_handler() {
    if (busy == 0) {
        ++busy;
        if (TimerCallback routine = callback.load(std::memory_order_relaxed)) routine();
        --busy;
    }
    std::uint32_t sum = std::uint32_t(accumulator) + step;
    accumulator = std::uint16_t(sum);
    if (sum > 0xFFFF && previous_handler)
        previous_handler();
    else
        port_out(0x20, 0x20);
}

int from_bcd(std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

int read_rtc(std::uint8_t reg) {
    port_out(0x70, reg);
    return from_bcd(port_in(0x71));
}
}  // namespace

void timer_install() {
    if (installed) return;
    callback.store(do_nothing, std::memory_order_relaxed);
    previous_handler = pc().vectors.vector8;
    busy = 0;
    pc().vectors.vector8 = tick_handler;
    program_timer(0);  // a count of 65536: the standard 18.2 Hz
    step = 0xFFFF;
    installed = 1;
}

void timer_set_rate(std::uint16_t hz) {
    if (!installed || hz == 0) return;
    step = std::uint16_t(timer_input_hz / hz);
    program_timer(step);
}

void timer_set_callback(TimerCallback routine) { callback.store(routine, std::memory_order_relaxed); }

void timer_remove() {
    if (!installed) return;
    program_timer(0);
    pc().vectors.vector8 = previous_handler;
    installed = 0;
}

void restore_dos_clock() {
    int seconds = read_rtc(0), minutes = read_rtc(2), hours = read_rtc(4);
    pc().dos_clock.set_time(hours, minutes, seconds, 0);
    int day = read_rtc(7), month = read_rtc(8), year = 1900 + read_rtc(9);
    pc().dos_clock.set_date(year, month, day);
}

bool timer_installed() { return installed != 0; }
