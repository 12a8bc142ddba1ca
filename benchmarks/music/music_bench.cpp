// One second of music output as the timer service would drive it: 70 polls
// of the sound kit, each after 1/70 s of machine time has been played out.
// The time per iteration over one second is the share of one core the music
// takes: 10 ms would be 1%.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "audio/audio_output.h"
#include "console/memory.h"
#include "pc/machine.h"
#include "soundkit/sound_kit.h"
#include "zine/music/module_loader.h"
#include "zine/music/music_state.h"

namespace {
void one_second_of_music(benchmark::State& state, int card_type, const char* tune) {
    if (chdir(MAGAZINE_DIR) != 0) {
        state.SkipWithError("no magazine directory");
        return;
    }
    Machine machine;
    MachineTimeOutput output;
    machine.audio = &output;
    Console con(machine, &output);
    MusicState music;
    KitDriver& kit = music.kit;
    set_memory_policy_report(con);
    SoundCardConfig config;
    config.card_type = std::uint8_t(card_type);
    config.rate = 44100;
    MusicModule* module = nullptr;
    if (!kit_init(kit, con, config) || !(module = load_module(con, music, tune, 0))) {
        state.SkipWithError("the tune does not start");
    } else {
        kit_open_voices(kit, module->channel_count(), module->amplification());
        (void)kit_play_module(kit, module);
        for (auto _ : state) {
            for (int tick = 0; tick < 70; ++tick) {
                machine.wait_ns(1000000000ull / 70);
                kit_poll(kit);
            }
        }
        kit_stop_module(kit);
        free_module(con, kit, module);
    }
    kit_done(kit);
    machine.audio = nullptr;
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
