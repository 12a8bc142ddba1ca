/*
 * Walks the taken blocks in address order and takes the first gap that fits. Free space isn't
 * recorded, so released neighbours merge by themselves.
 */
#include "soundkit/card_memory.h"

namespace {
constexpr std::size_t alignment = 32;
}

std::uint32_t CardMemory::allocate(std::size_t length) {
    // Rounds up: 33 bytes are charged as 64.
    std::size_t charged = (length + alignment - 1) / alignment * alignment;
    // An empty sample still needs an address of its own.
    if (charged == 0) charged = alignment;
    std::size_t address = 0;
    for (const auto& [start, size] : blocks_) {
        if (start - address >= charged) break;
        address = start + size;
    }
    if (address + charged > bytes_.size()) return 0;
    blocks_[address] = charged;
    used_ += charged;
    return std::uint32_t(address + 1);
}

void CardMemory::release(std::uint32_t ref) {
    auto it = blocks_.find(std::size_t(ref - 1));
    if (ref == 0 || it == blocks_.end()) return;
    used_ -= it->second;
    blocks_.erase(it);
}
