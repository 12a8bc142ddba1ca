// How one channel of one row is written in a tune: a few parts told apart by
// their shape, in any order:
//   C-4 / C#4   a note (C-0 .. B-8; C-4 plays an instrument at its base rate)
//   ---         no note                 ===   note off (volume 0)
//   01          instrument 1..99        ..    no instrument
//   v40         volume, hex 00..40      ...   nothing
//   A0F         effect command and parameter, hex (classic tracker numbering)
#pragma once

#include <optional>
#include <string>

#include "tools/dsmf/dsmf_song.h"

namespace tunec {

// Note name to note number: "C-0" -> 1, "C-4" -> 49, "B-8" -> 108.
std::optional<int> parse_note(const std::string& text);

// Applies one part to a cell. Answers false when the text is no part.
// Throws std::invalid_argument for a part of the right shape but a value
// out of range (instrument 00, volume above v40).
bool apply_cell_part(const std::string& part, dsmf::Cell& cell);

}  // namespace tunec
