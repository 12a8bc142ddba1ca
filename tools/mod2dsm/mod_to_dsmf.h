// Converting a ProTracker module to a RIFF "DSMF" song. Both formats share the
// classic effect numbering, so cells carry over one to one; what changes is
// how a pitch is written (Amiga period against note number) and how a
// sample's tuning is given (finetune against base rate).
#pragma once

#include <string>
#include <vector>

#include "tools/dsmf/dsmf_song.h"
#include "tools/mod2dsm/mod_file.h"

namespace mod2dsm {

// Period 428 (ProTracker's C-2) becomes note 49, which plays a sample at its
// base rate; the base rate of an untuned sample is 8363 Hz, the rate
// trackers give that period.
constexpr int kReferencePeriod = 428;
constexpr double kReferenceRate = 8363.0;

int note_for_period(int period);  // 0 for no note or a period out of range

// Converts; anything that had to be changed or dropped (a sample longer than
// the format allows, a note out of range) is described in `warnings`.
dsmf::Song convert(const ModSong& mod, std::vector<std::string>& warnings);

}  // namespace mod2dsm
