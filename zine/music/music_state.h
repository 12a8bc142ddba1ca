#pragma once
// What the music keeps for the whole run: the tune to load and the title
// the information panel shows, the module playing, why the last load
// failed, the timer service and the sound kit's driver.
#include <cstdint>
#include <string>

#include "soundkit/kit_driver.h"
#include "soundkit/music_module.h"
#include "soundkit/sound_kit.h"
#include "zine/music/timer_service.h"

// The tune the magazine starts with.
constexpr const char* default_tune_file = "mq-03.001";
constexpr const char* default_tune_title = "Underwater (c) Ostervanne";

struct MusicState {
    MusicState() = default;
    MusicState(const MusicState&) = delete;
    MusicState& operator=(const MusicState&) = delete;

    std::string current_tune_file = default_tune_file;
    std::string current_tune_title = default_tune_title;
    MusicModule* module = nullptr;      // the tune playing, in the DOS heap
    std::uint16_t last_load_error = 0;  // why the last load failed, 1-5
    TimerService timer;
    KitDriver kit;
    // The timer's callback while music plays: the kit's poll, on this kit.
    const TimerCallback poll_kit{[](void* kit) { kit_poll(*static_cast<KitDriver*>(kit)); }, &kit};
};
