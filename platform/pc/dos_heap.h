#pragma once
// The programs' heap in conventional memory: a fixed number of bytes from
// which all their dynamic data is taken, in 8-byte units. A request that
// does not fit answers nullptr; nothing ever ends the program for it. The
// memory is the machine's: whatever a program still holds goes with the
// machine, as it did when a DOS program ended.
#include <cstddef>
#include <cstdint>
#include <unordered_set>

class DosHeap {
public:
    static constexpr std::size_t default_bytes = 448 * 1024;

    explicit DosHeap(std::size_t bytes = default_bytes) : size_(bytes) {}
    ~DosHeap();
    DosHeap(const DosHeap&) = delete;
    DosHeap& operator=(const DosHeap&) = delete;

    void* allocate(std::size_t bytes);
    // A record whose host layout is larger than on the 16-bit machine (its
    // pointers take 8 bytes instead of 4): the heap is charged `dos_bytes`,
    // what the record took there, and the host gets room for `host_bytes`,
    // so the free memory is the same on every host.
    void* allocate_record(std::size_t dos_bytes, std::size_t host_bytes);
    void release(void* p);
    std::size_t free_bytes() const { return size_ - used_; }
    std::size_t used_bytes() const { return used_; }
    std::size_t size() const { return size_; }
    std::size_t blocks() const { return live_.size(); }

private:
    std::size_t size_;
    std::size_t used_ = 0;
    std::unordered_set<std::uint8_t*> live_;  // every block handed out and not released
};
