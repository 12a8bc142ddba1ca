// SIGINT, SIGTERM and SIGHUP as stop requests. A signal that was ignored
// when the program started stays ignored, as shells and daemons expect
// (nohup, a background job of a script). The handler notes the stop and
// writes a byte into a pipe, so a frontend that sleeps on its input can
// sleep on the pipe too and wake the moment the signal comes, even when it
// came just before the sleep began.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "frontends/frontend.h"

namespace {
// Global because the signal handler can reach nothing else; the machine
// takes it as a stop request at its next wait.
volatile std::sig_atomic_t stop_signal = 0;
// The pipe a sleep can wait on beside its input, global for the same reason.
int wake_pipe[2] = {-1, -1};

// Only async-signal-safe calls.
void on_stop_signal(int) {
    stop_signal = 1;
    const int saved = errno;
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        (void)!::write(wake_pipe[1], &byte, 1);  // a full pipe is awake already
    }
    errno = saved;
}
}  // namespace

bool signal_stop_pending() { return stop_signal != 0; }

int stop_signal_fd() { return wake_pipe[0]; }

void install_stop_signals() {
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
}
