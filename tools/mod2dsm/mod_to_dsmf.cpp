/*
 * Builds a DSMF song from a parsed module: fixed playback settings first, then the instrument
 * list, then the patterns cell by cell. convert drives two helpers that append to the caller's
 * warnings and carry on, so an overlong sample or an out-of-range note does not stop the
 * conversion. Cells refer to instruments by number, so the instrument list has to keep the order
 * of the samples.
 */
#include "tools/mod2dsm/mod_to_dsmf.h"

#include <algorithm>
#include <cmath>

namespace mod2dsm {

int note_for_period(int period) {
    if (period <= 0) return 0;
    // Halving the period doubles the pitch, so log2 of the ratio counts octaves and 12 times that
    // counts semitones: period 214 gives log2(2) = 1, 12 notes above the base note. Rounding lets
    // a period slightly off a note still find it.
    int note = dsmf::kBaseRateNote + static_cast<int>(std::lround(12 * std::log2(double(kReferencePeriod) / period)));
    return note >= dsmf::kLowestNote && note <= dsmf::kHighestNote ? note : 0;
}

namespace {

dsmf::Instrument convert_sample(const ModSample& s, int number, std::vector<std::string>& warnings) {
    dsmf::Instrument inst;
    inst.name = s.name.substr(0, 27);
    inst.file_name = "sample" + std::to_string(number) + ".smp";
    inst.volume = static_cast<uint8_t>(std::min(s.volume, 64));
    // Eight finetune steps make a semitone and twelve semitones an octave, hence 96: finetune -8
    // gives 8363 * 2^(-1/12), rounded to 7894.
    inst.base_rate = static_cast<uint16_t>(std::lround(kReferenceRate * std::pow(2.0, s.finetune / 96.0)));
    inst.samples = s.data;
    if (inst.samples.size() > dsmf::kMaxSampleLength) {
        warnings.push_back("sample " + std::to_string(number) + " cut to 65535 bytes");
        inst.samples.resize(dsmf::kMaxSampleLength);
    }
    // ProTracker marks "no loop" with a loop of one word (2 bytes).
    uint32_t end = std::min<uint32_t>(s.loop_start + s.loop_length, static_cast<uint32_t>(inst.samples.size()));
    // The end is already clipped to the data that was kept, so a loop starting at or past it is
    // dropped instead of becoming empty or reversed.
    if (s.loop_length > 2 && s.loop_start < end) {
        inst.loops = true;
        inst.loop_start = s.loop_start;
        inst.loop_end = end;
    }
    return inst;
}

dsmf::Cell convert_cell(const ModCell& m, int pattern, int row, int channel, std::vector<std::string>& warnings) {
    dsmf::Cell cell;
    cell.note = static_cast<uint8_t>(note_for_period(m.period));
    if (m.period && !cell.note)
        warnings.push_back("pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
                           std::to_string(channel + 1) + ": period " + std::to_string(m.period) +
                           " is out of range, dropped");
    cell.instrument = static_cast<uint8_t>(m.sample);
    // Effect 0 with a nonzero parameter still counts as an effect. For effect 8, parameter 255
    // scales to (255 * 128 + 127) / 255 = 128.
    if (m.effect || m.param) {
        cell.has_effect = true;
        cell.effect = static_cast<uint8_t>(m.effect);
        cell.param = static_cast<uint8_t>(m.param);
        // Panning runs 00..FF in a MOD but 00..80 in this format.
        if (m.effect == 0x8) cell.param = static_cast<uint8_t>((m.param * 128 + 127) / 255);
    }
    return cell;
}

}  // namespace

dsmf::Song convert(const ModSong& mod, std::vector<std::string>& warnings) {
    dsmf::Song song;
    song.name = mod.title.substr(0, 27);
    song.channels = 4;
    song.speed = 6;
    song.tempo = 125;
    song.amplification = 48;
    // The Amiga's hard left-right-right-left split, softened: full
    // separation is tiring on headphones.
    song.panning.fill(64);
    song.panning[0] = song.panning[3] = 32;
    song.panning[1] = song.panning[2] = 96;
    song.orders = mod.orders;

    // Instrument numbers in the patterns are sample numbers, so every
    // sample up to the last one in use keeps its place, empty or not.
    int last = 0;
    for (int i = 0; i < 31; ++i)
        if (!mod.samples[i].data.empty()) last = i + 1;
    // A cell may name a sample without data, so cells can raise the count too; the cap of 31 keeps
    // the later indexing inside the sample array.
    for (const ModPattern& pattern : mod.patterns)
        for (const auto& row : pattern)
            for (const ModCell& cell : row) last = std::max(last, std::min(cell.sample, 31));
    for (int i = 0; i < last; ++i) song.instruments.push_back(convert_sample(mod.samples[i], i + 1, warnings));

    for (size_t p = 0; p < mod.patterns.size(); ++p) {
        dsmf::Pattern pattern;
        for (int row = 0; row < 64; ++row)
            for (int channel = 0; channel < 4; ++channel)
                pattern.rows[row][channel] =
                    convert_cell(mod.patterns[p][row][channel], static_cast<int>(p), row, channel, warnings);
        song.patterns.push_back(pattern);
    }
    return song;
}

}  // namespace mod2dsm
