#pragma once
// The canonical image of a loaded module that the player library is given:
// a RIFF "DSMF" file it reads the way our own player would play it.
//
// - the order list holds only the entries that are played (entries with the
//   top bit set are passed over, so no 0xFF end mark can cut the song short),
//   and its count says how many there are;
// - the sample and pattern counts are filled in, the channel count is 1-16;
// - the amplification is the one the voices were opened with; 0 (which the
//   library would take as silence) means "choose by channel count";
// - bytes 28-35 of the song header are zero, so no restart position or
//   version from the file is taken;
// - every sample is signed 8-bit as uploaded, the header's data field and
//   bytes 34-35 zero (the library reads the base rate as 32 bits).
#include <cstdint>
#include <functional>
#include <vector>

#include "soundkit/music_module.h"

// `samples` answers the converted bytes of an instrument, or nullptr.
std::vector<std::uint8_t> module_image(const MusicModule& module, std::uint8_t amplification,
                                       const std::function<const std::uint8_t*(const InstrumentHeader&)>& samples);
