#include <csignal>

#include "frontends/frontend.h"

namespace {
// Global because the signal handler can reach nothing else; the machine
// takes it as a stop request at its next wait.
volatile std::sig_atomic_t stop_signal = 0;
void on_stop_signal(int) { stop_signal = 1; }
}  // namespace

bool signal_stop_pending() { return stop_signal != 0; }

void install_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
