#pragma once
// The sound kit: card drivers and the module player behind the music. The
// Sound Blaster family (types 1-4) plays samples from system memory; the
// Gravis Ultrasound (type 5) keeps its own copies in a bounded card memory;
// type 0 and anything above 5 is the silent driver. The player underneath is
// libopenmpt, fed a canonical image of the loaded module.
//
// Every operation works on the driver it is given. Boolean results are true
// on success. While the kit is uninitialised every operation but kit_init
// does nothing (kit_upload_sample and kit_play_module answer false) and
// kit_sample_storage answers 0.
#include <cstdint>

#include "console/console.h"
#include "soundkit/kit_driver.h"
#include "soundkit/music_module.h"
#include "soundkit/sound_card_config.h"

// The Gravis Ultrasound's own sample memory.
constexpr std::size_t gus_card_memory_bytes = 1024 * 1024;

// False when the card does not answer, the console has no sound output or
// its device does not open, or the kit is already initialised. The kit plays
// through the console's sound output from now on.
[[nodiscard]] bool kit_init(KitDriver& kit, Console& con, const SoundCardConfig& config);
void kit_done(KitDriver& kit);
// 0 uninitialised, 1 samples play from system memory, 2 the card keeps its
// own copy or nothing plays.
std::uint16_t kit_sample_storage(const KitDriver& kit);
// False when the card memory cannot take the sample.
[[nodiscard]] bool kit_upload_sample(KitDriver& kit, InstrumentHeader* instrument);
void kit_free_sample(KitDriver& kit, InstrumentHeader* instrument);
void kit_open_voices(KitDriver& kit, std::uint16_t voices, std::uint8_t amplification);
// False when a module already plays or the player refuses this one.
[[nodiscard]] bool kit_play_module(KitDriver& kit, const MusicModule* module);
void kit_stop_module(KitDriver& kit);
void kit_set_music_volume(KitDriver& kit, std::uint8_t volume);
// Keeps the output fed; called from the timer interrupt.
void kit_poll(KitDriver& kit);
