/*
 * Serves requests from a fixed budget over malloc: each block keeps its charge in a header before
 * the caller's pointer, release reads it back to refund the budget, and the destructor frees
 * whatever live_ still lists.
 */
#include "pc/dos_heap.h"

#include <cstdlib>
#include <cstring>

namespace {
// Each block keeps its charged size in front of the caller's bytes.
constexpr std::size_t header = 16;
// Rounds up to a multiple of 8: 1 gives 8, 8 stays 8, 9 gives 16.
std::size_t charged(std::size_t bytes) { return (bytes + 7) & ~std::size_t(7); }
}  // namespace

DosHeap::~DosHeap() {
    for (std::uint8_t* raw : live_) std::free(raw);
}

void* DosHeap::allocate(std::size_t bytes) { return allocate_record(bytes, bytes); }

void* DosHeap::allocate_record(std::size_t dos_bytes, std::size_t host_bytes) {
    std::size_t cost = charged(dos_bytes == 0 ? 1 : dos_bytes);
    if (cost > free_bytes()) return nullptr;
    auto* raw = static_cast<std::uint8_t*>(std::malloc(header + (host_bytes > cost ? host_bytes : cost)));
    if (!raw) return nullptr;
    std::memcpy(raw, &cost, sizeof cost);
    used_ += cost;
    live_.insert(raw);
    return raw + header;
}

void DosHeap::release(void* p) {
    if (!p) return;
    auto* raw = static_cast<std::uint8_t*>(p) - header;
    std::size_t cost;
    std::memcpy(&cost, raw, sizeof cost);
    used_ -= cost;
    live_.erase(raw);
    std::free(raw);
}
