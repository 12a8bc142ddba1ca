// BIOS keyboard services: read a keystroke (waiting for one) and test for one.
// An empty buffer asks the host for input first.
#include <algorithm>

#include "pc/machine.h"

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
        if (clock.realtime() && host->wait_for_input(*this, pit.next_tick_ns()))
            wait_until(std::max(now_ns(), clock.host_ns()));
        else
            wait_next_event();
    }
    return keyboard.pop();
}
