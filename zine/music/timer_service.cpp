// The timer service on the PC's 8253/8254 timer (channel 0: control port
// 0x43, data port 0x40, input clock 1193182 Hz), the 8259 interrupt
// controller (end of interrupt: 0x20 to port 0x20) and the MC146818
// real-time clock (index port 0x70, data port 0x71, BCD values).
#include "zine/music/timer_service.h"

namespace {
constexpr std::uint32_t timer_input_hz = 1193182;

void do_nothing(void*) {}
constexpr TimerCallback no_callback{do_nothing, nullptr};

void program_timer(Console& con, std::uint16_t count) {
    disable_interrupts(con);
    port_out(con, 0x43, 0x36);  // channel 0, low byte then high byte, mode 3, binary
    port_out(con, 0x40, std::uint8_t(count & 0xFF));
    port_out(con, 0x40, std::uint8_t(count >> 8));
    enable_interrupts(con);
}

// Runs on every timer interrupt. The callback comes first; the previous
// handler then runs whenever the summed counts pass 65536, and it
// acknowledges the interrupt controller itself.
void tick_handler(void* service) {
    TimerService& t = *static_cast<TimerService*>(service);
    if (t.busy == 0) {
        ++t.busy;
        if (const TimerCallback* c = t.callback.load(std::memory_order_relaxed)) c->routine(c->user);
        --t.busy;
    }
    std::uint32_t sum = std::uint32_t(t.accumulator) + t.step;
    t.accumulator = std::uint16_t(sum);
    if (sum > 0xFFFF && t.previous_handler)
        t.previous_handler();
    else
        port_out(*t.console, 0x20, 0x20);
}

int from_bcd(std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

int read_rtc(Console& con, std::uint8_t reg) {
    port_out(con, 0x70, reg);
    return from_bcd(port_in(con, 0x71));
}
}  // namespace

void timer_install(Console& con, TimerService& t) {
    if (t.installed) return;
    t.console = &con;
    t.callback.store(&no_callback, std::memory_order_relaxed);
    t.previous_handler = get_interrupt_vector(con, timer_interrupt);
    t.busy = 0;
    set_interrupt_vector(con, timer_interrupt, {tick_handler, &t});
    program_timer(con, 0);  // a count of 65536: the standard 18.2 Hz
    t.step = 0xFFFF;
    t.installed = 1;
}

void timer_set_rate(TimerService& t, std::uint16_t hz) {
    if (!t.installed || hz == 0) return;
    t.step = std::uint16_t(timer_input_hz / hz);
    program_timer(*t.console, t.step);
}

void timer_set_callback(TimerService& t, const TimerCallback* callback) {
    t.callback.store(callback, std::memory_order_relaxed);
}

void timer_remove(TimerService& t) {
    if (!t.installed) return;
    program_timer(*t.console, 0);
    set_interrupt_vector(*t.console, timer_interrupt, t.previous_handler);
    t.installed = 0;
}

void restore_dos_clock(Console& con) {
    int seconds = read_rtc(con, 0), minutes = read_rtc(con, 2), hours = read_rtc(con, 4);
    dos_set_time(con, hours, minutes, seconds, 0);
    int day = read_rtc(con, 7), month = read_rtc(con, 8), year = 1900 + read_rtc(con, 9);
    dos_set_date(con, year, month, day);
}

bool timer_installed(const TimerService& t) { return t.installed != 0; }
