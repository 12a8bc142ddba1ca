#pragma once
// Writes "SOUND.CFG" so that a failure never leaves a damaged one behind.
#include "console/console.h"
#include "soundkit/sound_card_config.h"

// True when the file now holds the record; false when it could not be
// written, in which case any earlier file is left as it was.
[[nodiscard]] bool save_sound_config(Console& con, const SoundCardConfig& config);

// The new record is written here first and then renamed over the old file.
constexpr const char* sound_config_temp_name = "SOUND.$$$";
