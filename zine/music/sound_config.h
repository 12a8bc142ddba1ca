#pragma once
#include "console/console.h"
#include "soundkit/sound_card_config.h"

// Fills `config` from "SOUND.CFG"; answers false when the configuration is
// missing (no file, unreadable, or fewer than 8 bytes). Nothing is validated.
[[nodiscard]] bool read_sound_config(Console& con, SoundCardConfig& config);
