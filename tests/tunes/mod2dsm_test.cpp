// The MOD converter, on a module made here: what libopenmpt reads from the
// original and from the conversion must be the same notes, instruments and
// effects, and the samples must carry over byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "tests/tunes/module_probe.h"
#include "tools/dsmf/dsmf_song.h"
#include "tools/mod2dsm/mod_file.h"
#include "tools/mod2dsm/mod_to_dsmf.h"

namespace {

// Builds a small song whose cells mix notes, samples and effects in many combinations, including a
// note without a sample and a sample without a note.
mod2dsm::ModSong make_test_mod() {
    mod2dsm::ModSong mod;
    mod.title = "round trip";
    auto& ramp = mod.samples[0];
    ramp.name = "ramp";
    ramp.volume = 64;
    // Runs from -128 to 124 in steps of 4, so both signs and the lowest 8-bit value are carried
    // over.
    for (int i = 0; i < 64; ++i) ramp.data.push_back(static_cast<int8_t>(i * 4 - 128));
    auto& looped = mod.samples[1];
    looped.name = "looped, tuned down";
    looped.volume = 40;
    looped.finetune = -3;
    for (int i = 0; i < 200; ++i) looped.data.push_back(static_cast<int8_t>(std::lround(100 * std::sin(i * 0.2))));
    looped.loop_start = 20;
    // The loop is given as start and length and ends at 20 + 100 = 120, inside the 200 samples.
    looped.loop_length = 100;
    // Sample 3 stays empty; sample 4 is used only by a pattern.
    mod.samples[3].name = "named but empty";

    // ProTracker periods across its three octaves, and classic effects.
    const int periods[] = {856, 428, 214, 113, 381, 240, 360, 170};
    const int effects[][2] = {{0x0, 0x37}, {0xC, 0x20}, {0xA, 0x04}, {0x1, 0x03},
                              {0x3, 0x10}, {0x4, 0x44}, {0xF, 0x07}, {0xE, 0xC3}};
    for (int p = 0; p < 2; ++p) {
        mod2dsm::ModPattern pattern{};
        // Rows 0, 3, ... 63 are filled, 22 rows of 4 channels or 88 cells a pattern; the rows
        // between stay empty.
        for (int row = 0; row < 64; row += 3)
            for (int channel = 0; channel < 4; ++channel) {
                mod2dsm::ModCell& cell = pattern[row][channel];
                // Adding p shifts the sequence by one, so the two patterns differ and a mix-up
                // between them would show.
                int k = row / 3 + channel + p;
                // A period of 0 means no note: k = 4 leaves a cell with sample 1 and an effect
                // only.
                cell.period = (k % 5 == 4) ? 0 : periods[k % 8];
                // Sample 0 names none, as at k = 2, where the note stands alone. k = 6 picks the
                // empty sample 4; other cells take 1 or 2.
                cell.sample = k % 3 == 2 ? 0 : (k % 7 == 6 ? 4 : 1 + k % 2);
                cell.effect = effects[k % 8][0];
                cell.param = effects[k % 8][1];
            }
        mod.patterns.push_back(pattern);
    }
    // Pattern 0 is played twice, so the order list is longer than the pattern list.
    mod.orders = {0, 1, 0};
    return mod;
}

TEST(Mod2Dsm, PeriodsBecomeNotesAtTheSamePitch) {
    struct Case {
        int period, note;
    } cases[] = {{428, 49}, {856, 37}, {214, 61}, {113, 72}, {1712, 25}, {57, 84}, {404, 50}, {0, 0}, {20000, 0}};
    for (const auto& c : cases) EXPECT_EQ(mod2dsm::note_for_period(c.period), c.note) << c.period;
}

TEST(Mod2Dsm, ConversionKeepsWhatLibopenmptReads) {
    const mod2dsm::ModSong original = make_test_mod();
    const std::vector<uint8_t> mod_bytes = mod2dsm::write_mod(original);
    std::vector<std::string> warnings;
    // The song is parsed back from the written bytes, not taken from `original`, so write_mod and
    // parse_mod are under test too and both players start from the same module.
    const std::vector<uint8_t> dsm_bytes = dsmf::write_song(mod2dsm::convert(mod2dsm::parse_mod(mod_bytes), warnings));
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(openmpt_load_messages(dsm_bytes), "");

    std::ostringstream log;
    openmpt::module from_mod(mod_bytes, log), from_dsm(dsm_bytes, log);
    // These two must hold before the loops below index patterns 0 and 1.
    ASSERT_EQ(from_dsm.get_num_orders(), 3);
    ASSERT_EQ(from_dsm.get_num_patterns(), 2);
    EXPECT_EQ(from_dsm.get_num_channels(), 4);
    EXPECT_EQ(from_dsm.get_order_pattern(1), 1);
    int notes = 0;
    for (int p = 0; p < 2; ++p)
        for (int row = 0; row < 64; ++row)
            for (int channel = 0; channel < 4; ++channel) {
                auto mod_value = [&](int what) {
                    return from_mod.get_pattern_row_channel_command(p, row, channel, what);
                };
                auto dsm_value = [&](int what) {
                    return from_dsm.get_pattern_row_channel_command(p, row, channel, what);
                };
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) + " channel " +
                             std::to_string(channel));
                EXPECT_EQ(dsm_value(openmpt::module::command_note), mod_value(openmpt::module::command_note));
                EXPECT_EQ(dsm_value(openmpt::module::command_instrument),
                          mod_value(openmpt::module::command_instrument));
                EXPECT_EQ(dsm_value(openmpt::module::command_effect), mod_value(openmpt::module::command_effect));
                EXPECT_EQ(dsm_value(openmpt::module::command_parameter), mod_value(openmpt::module::command_parameter));
                notes += dsm_value(openmpt::module::command_note) != 0;
            }
    // The comparisons would also pass if both sides read as empty. 141 of the filled cells carry a
    // period, well above this floor.
    EXPECT_GT(notes, 60);

    dsmf::Song converted = dsmf::read_song(dsm_bytes);
    ASSERT_EQ(converted.instruments.size(), 4u);  // up to the last sample in use
    EXPECT_EQ(converted.instruments[0].samples, original.samples[0].data);
    EXPECT_FALSE(converted.instruments[0].loops);
    EXPECT_EQ(converted.instruments[0].base_rate, 8363);
    const dsmf::Instrument& looped = converted.instruments[1];
    EXPECT_EQ(looped.samples, original.samples[1].data);
    EXPECT_TRUE(looped.loops);
    EXPECT_EQ(looped.loop_start, 20u);
    // DSMF keeps the loop's end where the module has its length: 20 + 100.
    EXPECT_EQ(looped.loop_end, 120u);
    EXPECT_EQ(looped.volume, 40);
    // A finetune step is an eighth of a semitone, 1/96 of an octave, so -3 lowers 8363 to 8184.
    EXPECT_EQ(looped.base_rate, std::lround(8363 * std::pow(2.0, -3 / 96.0)));
    // The empty sample keeps its slot, so the cells that name sample 4 still point at an existing
    // instrument.
    EXPECT_TRUE(converted.instruments[3].samples.empty());
}

TEST(Mod2Dsm, RefusesWhatIsNotAFourChannelModule) {
    std::vector<uint8_t> bytes = mod2dsm::write_mod(make_test_mod());
    std::vector<uint8_t> six_channels = bytes;
    // The four-byte channel tag sits at offset 1080, and the pattern data starts right after it at
    // 1084.
    std::copy_n("6CHN", 4, six_channels.begin() + 1080);
    EXPECT_THROW(mod2dsm::parse_mod(six_channels), std::runtime_error);
    // A pattern takes 64 * 4 * 4 = 1024 bytes, so 1000 bytes end inside the first one.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 1084 + 1000);
    EXPECT_THROW(mod2dsm::parse_mod(cut), std::runtime_error);
}

}  // namespace
