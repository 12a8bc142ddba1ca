// One second of music output as the timer service would drive it: 70 polls
// of the sound kit, each after 1/70 s of machine time has been played out.
// The time per iteration over one second is the share of one core the music
// takes: 10 ms would be 1%.
#include "benchmarks/music_setup.h"
#include "zine/music/module_loader.h"

namespace {
void one_second_of_music(benchmark::State& state, int card_type, const char* tune) {
    MusicBench bench(state, card_type);
    if (!bench.started) return;
    KitDriver& kit = bench.music.kit;
    MusicModule* module = load_module(bench.con, bench.music, tune, 0);
    if (!module) {
        state.SkipWithError("the tune does not start");
        return;
    }
    kit_open_voices(kit, module->channel_count(), module->amplification());
    (void)kit_play_module(kit, module);
    for (auto _ : state) {
        for (int tick = 0; tick < 70; ++tick) {
            bench.machine.wait_ns(1000000000ull / 70);
            kit_poll(kit);
        }
    }
    kit_stop_module(kit);
    free_module(bench.con, kit, module);
}
}  // namespace

BENCHMARK_CAPTURE(one_second_of_music, sound_blaster_22k, 1, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, sound_blaster_2_44k, 2, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, sound_blaster_pro_22k, 3, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, sound_blaster_16_44k, 4, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, ultrasound, 5, "mq-03.001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, sound_blaster_16_after_the_war, 4, "mq-03.003")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, sound_blaster_16_sky, 4, "mq-03.005")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one_second_of_music, silent_driver, 0, "mq-03.001")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
