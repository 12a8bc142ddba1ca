#pragma once
// The variables a DOS program's runtime library keeps in the program's own
// data segment: the text attribute and the second half of an extended key
// of the console services, how a refused memory request is answered, and
// the routine to run before the program ends. They live in the machine's
// memory, so a fresh machine starts a program with them fresh; only the
// console services read or write them.
#include <cstdint>

struct ProgramMemory {
    std::uint8_t text_attribute = 0x07;
    int pending_scan = -1;              // second half of an extended key, or -1
    bool report_heap_refusals = false;  // false: a refused request ends the program
    void (*safe_stop)() = nullptr;      // run once before a stop or a runtime error ends the program
};
