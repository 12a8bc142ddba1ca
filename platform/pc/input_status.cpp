/*
 * Computes the retrace bits from machine time and lets a spinning poll move that time forward.
 */
#include "pc/input_status.h"

#include "pc/frame_clock.h"
#include "pc/machine.h"

std::uint8_t InputStatus::status() const { return frame_clock::in_retrace(machine_.now_ns()) ? retrace_bits : 0x00; }

std::uint8_t InputStatus::in(std::uint16_t) {
    std::uint8_t v = status();
    // The first read stores the value, the second makes repeats_ 1, the third 2 and waits.
    if (last_read_ns_ == machine_.now_ns() && v == last_value_ && ++repeats_ >= 2) {
        machine_.wait_until(frame_clock::next_edge_ns(machine_.now_ns()));
        v = status();
    }
    if (last_read_ns_ != machine_.now_ns() || v != last_value_) repeats_ = 0;
    last_read_ns_ = machine_.now_ns();
    last_value_ = v;
    return v;
}
