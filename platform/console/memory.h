#pragma once
// The programs' dynamic memory, taken from the machine's DOS heap. A request
// that does not fit answers nullptr; every caller tests for it.
#include <cstddef>

[[nodiscard]] void* dos_alloc(std::size_t bytes);
// Until this is called a refused request ends the program (runtime error
// 203, heap overflow), as it did before the program chose to handle it.
void set_memory_policy_report();
// A record the heap is charged `dos_bytes` for, whatever its host size
// (DosHeap::allocate_record).
[[nodiscard]] void* dos_alloc_record(std::size_t dos_bytes, std::size_t host_bytes);
void dos_free(void* p);
long dos_free_memory();
