// The DOS heap under the tunes: loading each of the magazine's tunes into a
// fresh 448 KiB heap (Sound Blaster 16, whose samples stay in the heap: the
// most any card takes) and releasing it again. The time is one load and
// release; the counter heap_kib is what the loaded tune holds of the heap.
#include "benchmarks/music_setup.h"
#include "zine/music/module_loader.h"

namespace {
void load_and_release(benchmark::State& state, const char* tune) {
    MusicBench bench(state, 4);
    if (!bench.started) return;
    std::size_t held = 0;
    for (auto _ : state) {
        MusicModule* module = load_module(bench.con, bench.music, tune, 0);
        if (!module) {
            state.SkipWithError("the tune does not load");
            break;
        }
        held = bench.machine.heap.used_bytes();
        free_module(bench.con, bench.music.kit, module);
    }
    state.counters["heap_kib"] = double(held) / 1024;
}
}  // namespace

BENCHMARK_CAPTURE(load_and_release, underwater, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_and_release, after_the_war, "mq-03.003")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_and_release, sky, "mq-03.005")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
