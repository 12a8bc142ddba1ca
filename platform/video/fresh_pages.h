#pragma once
// Fresh memory for pictures, asked for in one call. A picture buffer is
// megabytes of pages nobody touched yet; the first picture would otherwise
// take a page fault for each of them, which costs many times more than
// asking for all of them at once, most of all in a virtual machine.
#include <cstddef>
#include <cstdint>
#include <memory>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

// Has the pages of [p, p + bytes) made present for writing; a hint, so a
// failure costs nothing.
inline void populate_pages(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(4096);
    const auto first = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(p) + bytes;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// n pixels of fresh memory (contents undefined), its pages present.
inline std::unique_ptr<std::uint32_t[]> fresh_pixels(std::size_t n) {
    std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[n]);
    populate_pages(pixels.get(), n * sizeof(std::uint32_t));
    return pixels;
}
