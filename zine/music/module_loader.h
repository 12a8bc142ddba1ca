#pragma once
// Reads a RIFF "DSMF" music module into a MusicModule, handing each sample to
// the sound kit as it goes, and releases modules again. A failed load answers
// nullptr and leaves its reason in the music's last_load_error:
//   1 a memory request failed        2 the kit refused a sample (card memory)
//   3 the file cannot be opened      4 not a RIFF "DSMF" file
//   5 the file is short or inconsistent
// Nothing taken stays taken after a failure, and no file stays open.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "soundkit/music_module.h"
#include "zine/music/music_state.h"

namespace load_error {
constexpr std::uint16_t no_memory = 1;
constexpr std::uint16_t no_card_memory = 2;
constexpr std::uint16_t not_found = 3;
constexpr std::uint16_t bad_format = 4;
constexpr std::uint16_t damaged = 5;
}  // namespace load_error

// Samples go to the music's sound kit as they are read.
[[nodiscard]] MusicModule* load_module(Console& con, MusicState& music, const std::string& name, std::uint32_t offset);
void free_module(Console& con, KitDriver& kit, MusicModule* module);

// The pieces, each reading at the open module file's position.
struct ModuleFile;
[[nodiscard]] InstrumentHeader* read_instrument(Console& con, MusicState& music, ModuleFile& file);
[[nodiscard]] PatternBlock* read_pattern(Console& con, MusicState& music, ModuleFile& file);
void free_instrument(Console& con, KitDriver& kit, InstrumentHeader* instrument);
