#pragma once
// The interrupt vector table, as far as programs hook it: vector 8 (IRQ 0,
// the system timer). A handler is a plain routine run at interrupt time on
// the program's own thread.
using InterruptHandler = void (*)();

struct InterruptVectors {
    InterruptHandler vector8 = nullptr;
};
