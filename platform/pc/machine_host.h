#pragma once
// What the machine asks of whatever runs it (a window, a terminal, a
// headless script). The machine calls these from its waits; a host never
// calls into the programs.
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
};
