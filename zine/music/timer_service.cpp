// The timer service on the PC's 8253/8254 timer (channel 0: control port
// 0x43, data port 0x40, input clock 1193182 Hz), the 8259 interrupt
// controller (end of interrupt: 0x20 to port 0x20) and the MC146818
// real-time clock (index port 0x70, data port 0x71, BCD values).
#include "zine/music/timer_service.h"

#include "console/console.h"
#include "console/dos_services.h"
#include "zine/zine_state.h"

namespace {
constexpr std::uint32_t timer_input_hz = 1193182;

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
    TimerService& t = zine().timer;
    if (t.busy == 0) {
        ++t.busy;
        if (TimerCallback routine = t.callback.load(std::memory_order_relaxed)) routine();
        --t.busy;
    }
    std::uint32_t sum = std::uint32_t(t.accumulator) + t.step;
    t.accumulator = std::uint16_t(sum);
    if (sum > 0xFFFF && t.previous_handler)
        t.previous_handler();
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
    TimerService& t = zine().timer;
    if (t.installed) return;
    t.callback.store(do_nothing, std::memory_order_relaxed);
    t.previous_handler = get_interrupt_vector(timer_interrupt);
    t.busy = 0;
    set_interrupt_vector(timer_interrupt, tick_handler);
    program_timer(0);  // a count of 65536: the standard 18.2 Hz
    t.step = 0xFFFF;
    t.installed = 1;
}

void timer_set_rate(std::uint16_t hz) {
    TimerService& t = zine().timer;
    if (!t.installed || hz == 0) return;
    t.step = std::uint16_t(timer_input_hz / hz);
    program_timer(t.step);
}

void timer_set_callback(TimerCallback routine) { zine().timer.callback.store(routine, std::memory_order_relaxed); }

void timer_remove() {
    TimerService& t = zine().timer;
    if (!t.installed) return;
    program_timer(0);
    set_interrupt_vector(timer_interrupt, t.previous_handler);
    t.installed = 0;
}

void restore_dos_clock() {
    int seconds = read_rtc(0), minutes = read_rtc(2), hours = read_rtc(4);
    dos_set_time(hours, minutes, seconds, 0);
    int day = read_rtc(7), month = read_rtc(8), year = 1900 + read_rtc(9);
    dos_set_date(year, month, day);
}

bool timer_installed() { return zine().timer.installed != 0; }
