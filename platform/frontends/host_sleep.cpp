// The native frontends' sleep until a deadline of the real clock: the
// system's sleep, which a signal may end early.
#include <time.h>

#include "frontends/frontend.h"
#include "pc/machine.h"

void Frontend::rest_until(Machine& m, std::uint64_t t_ns) {
    const std::uint64_t host = m.clock.host_ns();
    if (host >= t_ns) return;
    const std::uint64_t delta = t_ns - host;
    timespec ts{time_t(delta / 1000000000ull), long(delta % 1000000000ull)};
    nanosleep(&ts, nullptr);
}
