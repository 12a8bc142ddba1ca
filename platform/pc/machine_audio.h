#pragma once
// The sound output as the machine sees it: told after every step of machine
// time, so an output on machine time (a headless recording) can play up to
// that moment, and a device can follow the speaker.
class Machine;

class MachineAudio {
public:
    virtual ~MachineAudio() = default;
    virtual void time_passed(Machine& m) = 0;
};
