/*
 * Wires the devices to their ports and drives machine time. run_until steps the clock to the next
 * timer tick or frame start, whichever is earlier, until the target is reached. Ticks pass through
 * the interrupt controller to the vector 8 handler, frames go to the host. A pending stop leaves
 * as an exception from check_stop, which run_until calls on entry and, with a host, at frame
 * starts.
 */
#include "pc/machine.h"

#include <chrono>

#include "pc/frame_clock.h"

Machine::Machine(bool realtime, std::size_t heap_bytes) : clock(realtime), heap(heap_bytes) {
    ports.claim(Pic::command_port, Pic::mask_port, pic);
    ports.claim(Pit::channel0_port, Pit::control_port, pit);
    ports.claim(Pit::gate_port, Pit::gate_port, pit);
    ports.claim(Rtc::index_port, Rtc::data_port, rtc);
    ports.claim(Dac::read_index_port, Dac::data_port, dac);
    ports.claim(Crtc::index_port, Crtc::data_port, crtc);
    ports.claim(InputStatus::port, InputStatus::port, input_status);
    vectors.vector8 = {&Machine::bios_timer_handler, this};
    dos_clock.set_from_host();
    bios_set_mode3();
    files.set_stop_check([this] { check_stop(); });
}

Machine::~Machine() = default;

std::uint64_t Machine::frame() const { return frame_clock::frame_at(now_ns()); }

void Machine::check_stop() {
    if (host) host->pump(*this);
    if (stop_pending()) {
        // Set before the throw, so stop_pending turns false and waits made during the safe stop do
        // not throw again.
        stopping_ = true;
        throw StopRequest{};
    }
}

void Machine::poll_stop() {
    constexpr std::uint64_t interval_ns = 2000000;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto now_ns = std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    if (now_ns < next_stop_poll_ns_) return;
    next_stop_poll_ns_ = now_ns + interval_ns;
    check_stop();
}

void Machine::deliver_interrupts() {
    while (interrupts_enabled && pic.can_deliver_irq0()) {
        pic.irq0_requested = false;
        // Stays set until the handler sends its end-of-interrupt; without that no further tick is
        // delivered.
        pic.irq0_in_service = true;
        const InterruptHandler handler = vectors.vector8;
        if (handler)
            handler();
        else
            pic.write_command(0x20);
    }
}

void Machine::wait_until(std::uint64_t t_ns) { run_until(t_ns, 0); }

void Machine::run_until(std::uint64_t t_ns, std::uint64_t unseen_before_ns) {
    check_stop();
    for (;;) {
        std::uint64_t tick = pit.next_tick_ns();
        std::uint64_t frame_begin = frame_clock::frame_start_ns(frame() + 1);
        std::uint64_t next = tick < frame_begin ? tick : frame_begin;
        // An event due exactly at t_ns still runs, as only a later one ends the loop.
        if (next > t_ns) break;
        advance_clock(next);
        if (audio) audio->time_passed(*this);
        if (next == tick) {
            // Counted before delivery, because a handler that reloads channel 0 resets ticks_done
            // to 0 and a later increment would skip a tick.
            ++pit.ticks_done;
            pic.irq0_requested = true;
            deliver_interrupts();
        }
        if (next == frame_begin && host) {
            // The clock already stands in the new frame, so this tests that frame's end;
            // wait_until passes 0 and has them all announced.
            if (frame_clock::frame_start_ns(frame() + 1) > unseen_before_ns) host->frame_begun(*this);
            check_stop();
        }
    }
    advance_clock(t_ns);
    if (audio) audio->time_passed(*this);
}

void Machine::advance_clock(std::uint64_t t_ns) {
    if (clock.realtime() && host && t_ns > clock.host_ns()) host->rest_until(*this, t_ns);
    clock.advance_to(t_ns);
}

void Machine::wait_next_event() {
    std::uint64_t tick = pit.next_tick_ns();
    std::uint64_t edge = frame_clock::next_edge_ns(now_ns());
    wait_until(tick < edge ? tick : edge);
}

void Machine::bios_timer_handler(void* machine) {
    Machine& m = *static_cast<Machine*>(machine);
    ++m.bios_timer_calls;
    m.dos_clock.tick();
    m.out8(Pic::command_port, 0x20);
}
