// One full 720x400 frame of the scan-out, the per-frame picture hash a
// frontend computes to decide whether to present at all, and the window's
// CPU scaler drawing a picture that changed in every row (as in a glide) at
// the window sizes the window figures measure; 1296x1200 has the area of
// 1440x1080 at a width that is no whole multiple of 720.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frontends/window/sharp_scaler.h"
#include "frontends/window/window_layout.h"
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

void BM_ScaleChangedPicture(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Machine m;
    fill_busy_screen(m);
    std::vector<std::uint32_t> page(std::size_t(scan_width) * (scan_height + 64));
    scan_out(m, 0, page.data());
    std::copy_n(page.begin(), 64 * scan_width, page.begin() + std::ptrdiff_t(scan_height) * scan_width);
    std::vector<std::uint32_t> window(std::size_t(w) * std::size_t(h));
    SharpScaler scaler;
    scaler.set_layout(window_layout(w, h, false));
    std::size_t line = 0;
    for (auto _ : state) {
        // One scan line further down the page each time: every row changes.
        line = (line + 1) % 64;
        benchmark::DoNotOptimize(scaler.scale(page.data() + line * scan_width, window.data(), w).size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleChangedPicture)
    ->Args({1440, 1080})
    ->Args({1296, 1200})
    ->Args({1296, 972})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
}  // namespace
