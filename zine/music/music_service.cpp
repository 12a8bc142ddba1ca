// The music service: what the rest of the magazine sees of the music. It
// ties the sound configuration, the sound kit, the module loader and the
// timer service together in fixed orders: the timer hook goes in only after
// the module plays, and on the way out the module stops first, the hook
// comes out next and the kit closes last, so the kit is never polled closed.
#include "zine/music/music_service.h"

#include "console/console.h"
#include "soundkit/sound_kit.h"
#include "zine/music/module_loader.h"
#include "zine/music/sound_config.h"
#include "zine/music/timer_service.h"
#include "zine/zine_state.h"

namespace {

const char* load_error_message(std::uint16_t code) {
    switch (code) {
        case load_error::no_memory:
            return "Not enough system memory.";
        case load_error::no_card_memory:
            return "Not enough card memory.";
        case load_error::not_found:
            return "File not found.";
        case load_error::bad_format:
            return "Invalid file format.";
        default:
            return "File damaged.";
    }
}

// Tunes that need a moment after the card was closed before it opens again.
bool pauses_before_start(const std::string& file) { return file == "mq-03.003" || file == "mq-03.005"; }
}  // namespace

void music_start() {
    ZineState& z = zine();
    // A start after a shutdown does not keep the earlier tune's memory.
    free_module(z.module);
    z.module = nullptr;
    SoundCardConfig config;
    if (!read_sound_config(config)) {
        write_line("Please run SETUP.EXE to configure.");
        return;
    }
    if (!kit_init(config)) {
        write_line("Error Initializing the Sound System.");
        return;
    }
    z.module = load_module(z.current_tune_file, 0);
    if (!z.module) {
        write_line(load_error_message(z.last_load_error));
        kit_done();
        return;
    }
    kit_open_voices(z.module->channel_count(), z.module->amplification());
    // A module the player refuses plays as silence; the timer goes in all the same.
    (void)kit_play_module(z.module);
    timer_install();
    timer_set_rate(70);
    timer_set_callback(kit_poll);
}

void music_select_tune(const std::string& file, const std::string& title) {
    ZineState& z = zine();
    kit_stop_module();
    free_module(z.module);
    z.module = nullptr;
    timer_remove();
    restore_dos_clock();
    kit_done();
    z.current_tune_file = file;
    z.current_tune_title = title;
    if (pauses_before_start(file)) delay_ms(6);
    music_start();
}

void music_silence() {
    zine().current_tune_title = "Silence (z) sshh";
    kit_stop_module();
}

void music_set_volume(int volume) { kit_set_music_volume(std::uint8_t(volume)); }

void music_shutdown() {
    kit_stop_module();
    timer_remove();
    restore_dos_clock();
    kit_done();
}

void music_safe_stop() {
    if (timer_installed()) music_shutdown();
}
