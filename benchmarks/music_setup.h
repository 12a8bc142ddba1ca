#pragma once
// What the music benchmarks start from: a machine on virtual time in the
// magazine's folder, its sound output on machine time, the console a
// program would be handed, the music's state, and the sound kit started on
// a card at 44.1 kHz.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "audio/audio_output.h"
#include "console/console.h"
#include "console/memory.h"
#include "pc/machine.h"
#include "soundkit/sound_kit.h"
#include "zine/music/music_state.h"

struct MusicBench {
    // `started` says whether the kit runs; why not is told to `state`.
    MusicBench(benchmark::State& state, int card_type) {
        machine.audio = &output;
        if (chdir(MAGAZINE_DIR) != 0) {
            state.SkipWithError("no magazine directory");
            return;
        }
        set_memory_policy_report(con);
        SoundCardConfig config;
        config.card_type = std::uint8_t(card_type);
        config.rate = 44100;
        started = kit_init(music.kit, con, config);
        if (!started) state.SkipWithError("the kit does not start");
    }
    ~MusicBench() {
        kit_done(music.kit);
        machine.audio = nullptr;
    }
    MusicBench(const MusicBench&) = delete;
    MusicBench& operator=(const MusicBench&) = delete;

    Machine machine;
    MachineTimeOutput output;
    Console con{machine, &output};
    MusicState music;
    bool started = false;
};
