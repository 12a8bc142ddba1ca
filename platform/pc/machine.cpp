#include "pc/machine.h"

#include <chrono>

#include "pc/frame_clock.h"

namespace {
Machine* current = nullptr;
}

Machine& pc() { return *current; }
void attach_machine(Machine* m) { current = m; }
bool machine_attached() { return current != nullptr; }

Machine::Machine(bool realtime, std::size_t heap_bytes) : clock(realtime), heap(heap_bytes) {
    pit.reset(0);
    vectors.vector8 = &Machine::bios_timer_handler;
    dos_clock.set_from_host();
    bios_set_mode3();
    files.set_stop_check([this] { check_stop(); });
}

Machine::~Machine() {
    if (current == this) current = nullptr;
}

std::uint64_t Machine::frame() const { return frame_clock::frame_at(now_ns()); }

void Machine::check_stop() {
    if (host) host->pump(*this);
    if (stop_pending()) {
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
        pic.irq0_in_service = true;
        InterruptHandler handler = vectors.vector8;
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
        if (next > t_ns) break;
        advance_clock(next);
        if (audio) audio->time_passed(*this);
        if (next == tick) {
            ++pit.ticks_done;
            pic.irq0_requested = true;
            deliver_interrupts();
        }
        if (next == frame_begin && host) {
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

void Machine::bios_timer_handler() {
    Machine& m = pc();
    ++m.bios_timer_calls;
    m.dos_clock.tick();
    m.out8(0x20, 0x20);
}

void Machine::update_speaker() {
    bool on = (port61_ & 3) == 3 && pit2_count_ != 0;
    speaker.set(now_ns(), on ? std::uint32_t(Pit::input_hz / pit2_count_) : 0);
}

void Machine::out8(std::uint16_t port, std::uint8_t v) {
    switch (port) {
        case 0x20:
            pic.write_command(v);
            break;
        case 0x21:
            pic.mask = v;
            break;
        case 0x40:
            if (pit.write_data(v, now_ns())) pic.irq0_requested = false;
            break;
        case 0x42:
            if (!pit2_expect_high_) {
                pit2_low_ = v;
                pit2_expect_high_ = true;
            } else {
                pit2_expect_high_ = false;
                pit2_count_ = std::uint16_t(v << 8 | pit2_low_);
                update_speaker();
            }
            break;
        case 0x43:
            if ((v & 0xC0) == 0x80)
                pit2_expect_high_ = false;
            else
                pit.write_control(v);
            break;
        case 0x61:
            port61_ = v;
            update_speaker();
            break;
        case 0x70:
            rtc.index = v;
            break;
        case 0x3C7:
            dac.set_read_index(v);
            break;
        case 0x3C8:
            dac.set_write_index(v);
            break;
        case 0x3C9:
            dac.write_data(v);
            break;
        case 0x3D4:
            crtc.index = v;
            break;
        case 0x3D5:
            crtc.write(crtc.index, v);
            break;
        default:
            break;
    }
}

void Machine::out16(std::uint16_t port, std::uint16_t v) {
    out8(port, std::uint8_t(v & 0xFF));
    out8(std::uint16_t(port + 1), std::uint8_t(v >> 8));
}

std::uint8_t Machine::in8(std::uint16_t port) {
    switch (port) {
        case 0x21:
            return pic.mask;
        case 0x61:
            return port61_;
        case 0x71:
            return rtc.read_data();
        case 0x3C9:
            return dac.read_data();
        case 0x3D5:
            return crtc.read(crtc.index);
        case 0x3DA: {
            // A poll that sees no change since the last poll at the same
            // moment waits for the next edge, so busy-waits cost nothing.
            auto status = [this] { return std::uint8_t(frame_clock::in_retrace(now_ns()) ? 0x09 : 0x00); };
            std::uint8_t v = status();
            if (last_status_read_ns_ == now_ns() && v == last_status_) {
                wait_until(frame_clock::next_edge_ns(now_ns()));
                v = status();
            }
            last_status_read_ns_ = now_ns();
            last_status_ = v;
            return v;
        }
        default:
            return 0xFF;
    }
}
