#pragma once
// The sound kit: card drivers and the module player behind the music. The
// Sound Blaster family (types 1-4) plays samples from system memory; the
// Gravis Ultrasound (type 5) keeps its own copies in a bounded card memory;
// type 0 and anything above 5 is the silent driver. The player underneath is
// libopenmpt, fed a canonical image of the loaded module.
//
// Boolean results are true on success. While the kit is uninitialised every
// operation but kit_init does nothing (kit_upload_sample and kit_play_module
// answer false) and kit_sample_storage answers 0.
#include <cstdint>

#include "soundkit/music_module.h"
#include "soundkit/sound_card_config.h"

// False when the card does not answer, no audio device opened, or the kit
// is already initialised.
[[nodiscard]] bool kit_init(const SoundCardConfig& config);
void kit_done();
// 0 uninitialised, 1 samples play from system memory, 2 the card keeps its
// own copy or nothing plays.
std::uint16_t kit_sample_storage();
// False when the card memory cannot take the sample.
[[nodiscard]] bool kit_upload_sample(InstrumentHeader* instrument);
void kit_free_sample(InstrumentHeader* instrument);
void kit_open_voices(std::uint16_t voices, std::uint8_t amplification);
// False when a module already plays or the player refuses this one.
[[nodiscard]] bool kit_play_module(const MusicModule* module);
void kit_stop_module();
void kit_set_music_volume(std::uint8_t volume);
// Keeps the output fed; called from the timer interrupt.
void kit_poll();
