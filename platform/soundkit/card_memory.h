#pragma once
// The Gravis Ultrasound's own sample memory: a fixed number of bytes, taken
// in 32-byte aligned blocks, first fit. A reference is the block's address
// plus one, so that 0 means none.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CardMemory {
public:
    explicit CardMemory(std::size_t bytes) : bytes_(bytes) {}

    // 0 when no free block is large enough.
    [[nodiscard]] std::uint32_t allocate(std::size_t length);
    void release(std::uint32_t ref);
    std::uint8_t* at(std::uint32_t ref) { return bytes_.data() + (ref - 1); }
    std::size_t used() const { return used_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::map<std::size_t, std::size_t> blocks_;  // address -> charged length
    std::size_t used_ = 0;
};
