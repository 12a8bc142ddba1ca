// One full 720x400 frame of the scan-out, and the per-frame picture hash a
// frontend computes to decide whether to present at all.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pc/machine.h"
#include "video/scanout.h"

namespace {
// A busy screen: every cell a different character and attribute, some
// blinking, line-graphics codes, a visible cursor and a fine-scrolled start.
void fill_busy_screen(Machine& m) {
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < m.text.bytes.size(); ++i) m.text.bytes[i] = std::uint8_t(rng());
    m.crtc.write(0x0C, 0x00);
    m.crtc.write(0x0D, 160);
    m.crtc.write(0x08, 5);
    m.bios_set_cursor_position(10, 10);
    m.bios_set_cursor_type(0, 7);
}

void BM_ScanOutFrame(benchmark::State& state) {
    Machine m;
    fill_busy_screen(m);
    std::vector<std::uint32_t> pixels(std::size_t(scan_width) * scan_height);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        scan_out(m, frame++, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScanOutFrame)->Unit(benchmark::kMicrosecond);

void BM_PictureHash(benchmark::State& state) {
    Machine m;
    fill_busy_screen(m);
    std::uint64_t frame = 0;
    for (auto _ : state) benchmark::DoNotOptimize(picture_hash(m, frame++));
}
BENCHMARK(BM_PictureHash)->Unit(benchmark::kMicrosecond);
}  // namespace
