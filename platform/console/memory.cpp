/*
 * Takes memory from the machine's DOS heap and decides what a refusal means. By default it throws
 * runtime error 203; once set_memory_policy_report has run, the caller gets nullptr instead.
 */
#include "console/memory.h"

#include "console/runtime.h"
#include "pc/machine.h"

namespace {
constexpr const char* out_of_memory = "out of memory: the heap has no room for what was asked";
}

void set_memory_policy_report(Console& con) { con.report_heap_refusals = true; }

void* dos_alloc(Console& con, std::size_t bytes) {
    void* p = con.machine.heap.allocate(bytes);
    if (!p && !con.report_heap_refusals) runtime_error(203, out_of_memory);
    return p;
}
// The same policy applies here; only the heap's accounting differs from dos_alloc.
void* dos_alloc_record(Console& con, std::size_t dos_bytes, std::size_t host_bytes) {
    void* p = con.machine.heap.allocate_record(dos_bytes, host_bytes);
    if (!p && !con.report_heap_refusals) runtime_error(203, out_of_memory);
    return p;
}
void dos_free(Console& con, void* p) { con.machine.heap.release(p); }
long dos_free_memory(const Console& con) { return long(con.machine.heap.free_bytes()); }
