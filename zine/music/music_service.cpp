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

void music_start(Console& con, MusicState& m) {
    // A start after a shutdown does not keep the earlier tune's memory.
    free_module(con, m.kit, m.module);
    m.module = nullptr;
    SoundCardConfig config;
    if (!read_sound_config(con, config)) {
        write_line(con, "Please run SETUP.EXE to configure.");
        return;
    }
    if (!kit_init(m.kit, con, config)) {
        write_line(con, "Error Initializing the Sound System.");
        return;
    }
    m.module = load_module(con, m, m.current_tune_file, 0);
    if (!m.module) {
        write_line(con, load_error_message(m.last_load_error));
        kit_done(m.kit);
        return;
    }
    kit_open_voices(m.kit, m.module->channel_count(), m.module->amplification());
    // A module the player refuses plays as silence; the timer goes in all the same.
    (void)kit_play_module(m.kit, m.module);
    timer_install(con, m.timer);
    timer_set_rate(m.timer, 70);
    timer_set_callback(m.timer, &m.poll_kit);
}

void music_select_tune(Console& con, MusicState& m, const std::string& file, const std::string& title) {
    kit_stop_module(m.kit);
    free_module(con, m.kit, m.module);
    m.module = nullptr;
    timer_remove(m.timer);
    restore_dos_clock(con);
    kit_done(m.kit);
    m.current_tune_file = file;
    m.current_tune_title = title;
    if (pauses_before_start(file)) delay_ms(con, 6);
    music_start(con, m);
}

void music_silence(MusicState& m) {
    m.current_tune_title = "Silence (z) sshh";
    kit_stop_module(m.kit);
}

void music_set_volume(MusicState& m, int volume) { kit_set_music_volume(m.kit, std::uint8_t(volume)); }

void music_shutdown(Console& con, MusicState& m) {
    kit_stop_module(m.kit);
    timer_remove(m.timer);
    restore_dos_clock(con);
    kit_done(m.kit);
}

void music_safe_stop(void* music) {
    MusicState& m = *static_cast<MusicState*>(music);
    // Installed, the timer service knows the console it runs on.
    if (timer_installed(m.timer)) music_shutdown(*m.timer.console, m);
}
