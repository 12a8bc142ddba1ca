#pragma once
// What the machine asks of whatever runs it (a window, a terminal, a
// headless script). The machine calls these from its waits; a host never
// calls into the programs.
#include <cstdint>

class Machine;

class MachineHost {
public:
    virtual ~MachineHost() = default;
    // The keyboard buffer is empty while the program reads (waiting) or polls
    // it: the host may put keys in, advance time, or ask for a stop.
    virtual void keyboard_empty(Machine& m, bool waiting) = 0;
    // A new frame has begun (the vertical retrace has just ended).
    virtual void frame_begun(Machine&) {}
    // Called at waits: take input events and stop requests.
    virtual void pump(Machine&) {}
    // Real time only: the program waits for a key and none has come. A host
    // that can block on its input does so until input arrives or machine
    // time `deadline_ns` (when the next timer tick must run) is reached, whichever is
    // first, and answers true; the machine then catches up with the time
    // spent. Sleeping through frames in which nothing changes is what keeps
    // an idle program cheap. False: the machine waits event by event.
    virtual bool wait_for_input(Machine&, std::uint64_t /*deadline_ns*/) { return false; }
    // Real time only: the machine's clock moves on to machine time `t_ns`,
    // which the host clock (clock.host_ns()) has not reached yet. The host
    // returns once it has, or earlier when input arrives: the window and the
    // terminal sleep, the browser gives its event loop the time meanwhile.
    // The machine never sleeps by itself, so it needs no knowledge of which.
    virtual void rest_until(Machine&, std::uint64_t /*t_ns*/) {}
};
