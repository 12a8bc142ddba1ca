// BIOS keyboard services: read a keystroke (waiting for one) and test for one.
// An empty buffer asks the host for input first.
#include <algorithm>

#include "pc/machine.h"

namespace {
// How late a timer tick may run while a program waits for a key and the
// tick only feeds the sound kit, which renders further ahead than this: a
// host idling with music wakes less than twice a second.
constexpr std::uint64_t tick_batch_ns = 600'000'000;
// The longest sleep in one go, so machine time never lags far behind.
constexpr std::uint64_t longest_sleep_ns = 1'000'000'000;
}  // namespace

// While a program waits for a key, ticks whose effects nobody can see or
// hear yet need not wake the host one by one: the wait catches up with every
// tick that fell due when it ends. With only the BIOS handler installed a
// tick just counts the DOS clock, read once the program runs again; a
// program's own handler (the music's) is run in batches.
std::uint64_t Machine::key_wait_deadline() const {
    const std::uint64_t latest = clock.host_ns() + longest_sleep_ns;
    if (vectors.vector8.routine == &Machine::bios_timer_handler) return latest;
    return std::min(latest, pit.next_tick_ns() + tick_batch_ns);
}

bool Machine::bios_key_ready() {
    if (keyboard.empty() && host) host->keyboard_empty(*this, false);
    check_stop();
    return !keyboard.empty();
}

KeyStroke Machine::bios_read_key() {
    while (keyboard.empty()) {
        check_stop();
        if (!host) throw StopRequest{};  // nothing could ever type
        host->keyboard_empty(*this, true);
        if (!keyboard.empty()) break;
        if (clock.realtime() && host->wait_for_input(*this, key_wait_deadline())) {
            const std::uint64_t caught_up = std::max(now_ns(), clock.host_ns());
            run_until(caught_up, caught_up);
        } else
            wait_next_event();
    }
    return keyboard.pop();
}
