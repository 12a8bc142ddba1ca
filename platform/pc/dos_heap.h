#pragma once
// The programs' heap in conventional memory: a fixed number of bytes from
// which all their dynamic data is taken, in 8-byte units. A request that
// does not fit answers nullptr; nothing ever ends the program for it.
#include <cstddef>
#include <cstdint>

class DosHeap {
public:
    static constexpr std::size_t default_bytes = 448 * 1024;

    explicit DosHeap(std::size_t bytes = default_bytes) : size_(bytes) {}

    void* allocate(std::size_t bytes);
    void release(void* p);
    std::size_t free_bytes() const { return size_ - used_; }
    std::size_t used_bytes() const { return used_; }
    std::size_t size() const { return size_; }
    std::size_t blocks() const { return blocks_; }

private:
    std::size_t size_;
    std::size_t used_ = 0;
    std::size_t blocks_ = 0;
};
