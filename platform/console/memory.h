#pragma once
// The programs' dynamic memory, taken from the machine's DOS heap. A request
// that does not fit answers nullptr; every caller tests for it.
#include <cstddef>

#include "console/console.h"

[[nodiscard]] void* dos_alloc(Console& con, std::size_t bytes);
// Until this is called a refused request ends the program (runtime error
// 203, heap overflow), as it did before the program chose to handle it.
void set_memory_policy_report(Console& con);
// A record the heap is charged `dos_bytes` for, whatever its host size
// (DosHeap::allocate_record).
[[nodiscard]] void* dos_alloc_record(Console& con, std::size_t dos_bytes, std::size_t host_bytes);
void dos_free(Console& con, void* p);
long dos_free_memory(const Console& con);
