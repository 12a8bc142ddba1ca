#include "console/memory.h"

#include "console/runtime.h"
#include "pc/machine.h"

void set_memory_policy_report() { pc().program.report_heap_refusals = true; }

void* dos_alloc(std::size_t bytes) {
    void* p = pc().heap.allocate(bytes);
    if (!p && !pc().program.report_heap_refusals) runtime_error(203);
    return p;
}
void* dos_alloc_record(std::size_t dos_bytes, std::size_t host_bytes) {
    void* p = pc().heap.allocate_record(dos_bytes, host_bytes);
    if (!p && !pc().program.report_heap_refusals) runtime_error(203);
    return p;
}
void dos_free(void* p) { pc().heap.release(p); }
long dos_free_memory() { return long(pc().heap.free_bytes()); }
