#include "music_service.h"

#include "console.h"
#include "sound_config.h"

std::string current_tune_file = "mq-03.001";
std::string current_tune_title = "Underwater (c) Ostervanne";

void music_start() {
    SoundCardConfig config;
    if (read_sound_config(config)) {
        write_line("Please run SETUP.EXE to configure.");
        return;
    }
}

void music_select_tune(const std::string& file, const std::string& title) {
    current_tune_file = file;
    current_tune_title = title;
    if (file != "mq-03.001") delay_ms(6);
    music_start();
}

void music_silence() { current_tune_title = "Silence (z) sshh"; }

void music_set_volume(int) {}

void music_shutdown() {}

void music_safe_stop() {}
