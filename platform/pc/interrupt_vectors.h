#pragma once
// The interrupt vector table, as far as programs hook it: vector 8 (IRQ 0,
// the system timer). A handler is a plain routine run at interrupt time on
// the program's own thread, with the data it was installed with: it reads
// nothing global, so two machines (two tests) never share a handler's state.
struct InterruptHandler {
    void (*routine)(void* user) = nullptr;
    void* user = nullptr;

    explicit operator bool() const { return routine != nullptr; }
    void operator()() const { routine(user); }
    bool operator==(const InterruptHandler&) const = default;
};

struct InterruptVectors {
    InterruptHandler vector8;
};
