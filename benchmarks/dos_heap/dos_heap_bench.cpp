// The DOS heap under the tunes: loading each of the magazine's tunes into a
// fresh 448 KiB heap (Sound Blaster 16, whose samples stay in the heap: the
// most any card takes) and releasing it again. The time is one load and
// release; the counter heap_kib is what the loaded tune holds of the heap.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "audio/audio_output.h"
#include "console/memory.h"
#include "pc/machine.h"
#include "soundkit/sound_kit.h"
#include "zine/music/module_loader.h"
#include "zine/music/music_state.h"

namespace {
void load_and_release(benchmark::State& state, const char* tune) {
    if (chdir(MAGAZINE_DIR) != 0) {
        state.SkipWithError("no magazine directory");
        return;
    }
    Machine machine;
    MachineTimeOutput output;
    machine.audio = &output;
    Console con(machine, &output);
    MusicState music;  // holds the kit's resident state
    set_memory_policy_report(con);
    SoundCardConfig config;
    config.card_type = 4;
    config.rate = 44100;
    if (!kit_init(music.kit, con, config)) {
        state.SkipWithError("the kit does not start");
        machine.audio = nullptr;
        return;
    }
    std::size_t held = 0;
    for (auto _ : state) {
        MusicModule* module = load_module(con, music, tune, 0);
        if (!module) {
            state.SkipWithError("the tune does not load");
            break;
        }
        held = machine.heap.used_bytes();
        free_module(con, music.kit, module);
    }
    state.counters["heap_kib"] = double(held) / 1024;
    kit_done(music.kit);
    machine.audio = nullptr;
}
}  // namespace

BENCHMARK_CAPTURE(load_and_release, underwater, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_and_release, after_the_war, "mq-03.003")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_and_release, sky, "mq-03.005")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
