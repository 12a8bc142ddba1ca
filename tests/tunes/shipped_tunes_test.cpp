// The three tunes as the build writes them into the magazine directory:
// byte layout, loading in both players, and a render as a stand-in for
// listening (long enough, never clipping, never falling silent).
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cmath>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "tests/tunes/module_probe.h"

namespace {

// One shipped module and the title its header must carry. The same list drives both suites below,
// one case per tune.
struct Tune {
    const char* file;
    const char* title;
};

const Tune kTunes[] = {{"mq-03.001", "Underwater"}, {"mq-03.003", "After The War"}, {"mq-03.005", "Sky"}};

std::vector<uint8_t> load_tune(const Tune& tune) {
    return read_binary_file(std::string(MAGAZINE_DIR) + "/" + tune.file);
}

// Reads a little-endian word, so the bytes 34 12 give 0x1234. at() throws past the end of the
// file, so a truncated tune ends the test with an exception instead of a read outside the buffer.
unsigned u16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return u16(b, at) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}

class ShippedTune : public testing::TestWithParam<Tune> {};

// Walks the file byte by byte against the layout the magazine's loader and
// both players read, without the tools' own reader.
TEST_P(ShippedTune, HasTheExactChunkLayout) {
    const std::vector<uint8_t> b = load_tune(GetParam());
    // 12 bytes of RIFF header, 8 of SONG chunk header and 192 of song data. It has to be an
    // ASSERT, because the fixed offsets below are read with unchecked indexing.
    ASSERT_GT(b.size(), 12 + 8 + 192u) << GetParam().file << " missing or short";
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // The size field leaves out the identifier and itself: a file of 1000 bytes stores 992.
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "DSMF", 4), 0);
    ASSERT_EQ(std::memcmp(b.data() + 12, "SONG", 4), 0);
    ASSERT_EQ(u32(b, 16), 192u);

    // Song data starts after the 12-byte file header and the 8-byte chunk header. The later tests
    // spell the same base out as 20 + 42 and the like.
    const size_t song = 20;
    // The string is built up to the first zero byte, so the title has to be zero-terminated as
    // well as equal.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + song)), GetParam().title);
    const unsigned orders = u16(b, song + 36), channels = u16(b, song + 42);
    EXPECT_GE(orders, 1u);
    EXPECT_LE(orders, 128u);
    EXPECT_GE(channels, 4u);
    EXPECT_LE(channels, 16u);
    EXPECT_GE(b[song + 45], 1);  // amplification: 0 would be silence
    EXPECT_LE(b[song + 45], 127);
    EXPECT_GE(b[song + 46], 1);   // speed
    EXPECT_GE(b[song + 47], 32);  // tempo
    for (int channel = 0; channel < 16; ++channel) EXPECT_LE(b[song + 48 + channel], 128);
    // The order table holds 128 bytes at offset 64 and so ends exactly at the 192 bytes of the
    // chunk. Slots behind the last order must hold 0xFF.
    for (unsigned i = orders; i < 128; ++i) EXPECT_EQ(b[song + 64 + i], 0xFF);

    unsigned instruments = 0, patterns = 0;
    size_t at = song + 192;
    // Each round handles one chunk: an 8-byte header, then its data. Both ASSERTs come before the
    // data is touched, so a wrong size stops the walk. The next chunk is expected directly after
    // the data, with no pad byte after an odd size.
    while (at < b.size()) {
        ASSERT_LE(at + 8, b.size());
        const uint32_t size = u32(b, at + 4);
        const size_t data = at + 8;
        ASSERT_LE(data + size, b.size());
        if (std::memcmp(b.data() + at, "INST", 4) == 0) {
            SCOPED_TRACE("instrument " + std::to_string(instruments + 1));
            ASSERT_EQ(patterns, 0u) << "instruments come before patterns";
            const unsigned flags = u16(b, data + 13);
            const uint32_t length = u32(b, data + 16), loop_start = u32(b, data + 20), loop_end = u32(b, data + 24);
            // The instrument header takes 64 bytes and the samples follow at one byte each, so
            // 1000 samples make a chunk of 1064.
            EXPECT_EQ(size, 64 + length);
            EXPECT_LT(length, 65536u);
            // Stored as plain signed bytes, so that every player reads the
            // samples alike (a delta bit means something else to some).
            EXPECT_EQ(flags & ~1u, 0x02u);
            EXPECT_LE(b[data + 15], 64);
            // The loop bounds are checked just for samples with the loop bit. The end is
            // exclusive, so it may equal the length.
            if (flags & 1) {
                EXPECT_LT(loop_start, loop_end);
                EXPECT_LE(loop_end, length);
            }
            EXPECT_EQ(u32(b, data + 28), 0u);
            EXPECT_GE(u16(b, data + 32), 2000u);
            EXPECT_EQ(u16(b, data + 34), 0u) << "players that read the rate as 32 bits need these bytes zero";
            ++instruments;
        } else if (std::memcmp(b.data() + at, "PATT", 4) == 0) {
            SCOPED_TRACE("pattern " + std::to_string(patterns));
            // The first word of a pattern repeats the chunk size and counts itself; the packed
            // rows begin behind it.
            ASSERT_EQ(u16(b, data), size);
            size_t p = data + 2;
            int rows = 0;
            // A zero byte ends a row. Otherwise the low four bits name the channel and the high
            // four say which parts follow, in the order note, instrument, volume, effect. For
            // example C2 31 01 puts note 49 with instrument 1 on channel 2. The walk stops at 64
            // rows or at the end of the block, and the two checks after it tell missing rows from
            // left-over bytes.
            while (p < data + size && rows < 64) {
                const uint8_t flag = b[p++];
                if (flag == 0) {
                    ++rows;
                    continue;
                }
                EXPECT_LT(flag & 0x0Fu, channels);
                if (flag & 0x80) {
                    EXPECT_GE(b[p], 1);
                    EXPECT_LE(b[p], 108);
                    ++p;
                }
                if (flag & 0x40) {
                    EXPECT_GE(b[p], 1);
                    // Instrument numbers in cells count from 1, so the header's instrument count
                    // is itself a valid number.
                    EXPECT_LE(b[p], u16(b, song + 38));
                    ++p;
                }
                if (flag & 0x20) {
                    EXPECT_LE(b[p], 64);
                    ++p;
                }
                // An effect takes two bytes, the command and its parameter. The command alone has
                // a range to check, yet both must be skipped to stay in step.
                if (flag & 0x10) {
                    EXPECT_LE(b[p], 0x0F);
                    p += 2;
                }
            }
            EXPECT_EQ(rows, 64);
            EXPECT_EQ(p, data + size) << "the rows fill the block exactly";
            ++patterns;
        } else {
            ADD_FAILURE() << "unexpected chunk at " << at;
        }
        at = data + size;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(instruments, u16(b, song + 38));
    EXPECT_EQ(patterns, u16(b, song + 40));
    // Orders count patterns from 0. This has to wait for the end of the walk, when the number of
    // patterns is known.
    for (unsigned i = 0; i < orders; ++i) EXPECT_LT(b[song + 64 + i], patterns);
}

TEST_P(ShippedTune, LoadsInLibopenmptWithoutWarningsAndLastsAMinute) {
    const std::vector<uint8_t> bytes = load_tune(GetParam());
    EXPECT_EQ(openmpt_load_messages(bytes), "");
    std::ostringstream log;
    openmpt::module player(bytes, log);
    EXPECT_EQ(player.get_metadata("type"), "dsm");
    EXPECT_EQ(player.get_metadata("title"), GetParam().title);
    EXPECT_EQ(player.get_num_channels(), static_cast<int>(u16(bytes, 20 + 42)));
    EXPECT_GE(player.get_num_channels(), 4);
    EXPECT_GE(player.get_duration_seconds(), 60.0);
}

TEST_P(ShippedTune, RendersCleanlyFromStartToLoop) {
    RenderStats stats = render_song(load_tune(GetParam()));
    EXPECT_GE(stats.seconds, 60.0);
    // 20 * log10(0.89) is about -1.01 dB, which is where the limit of 1 dB comes from.
    EXPECT_LT(stats.peak, 0.89) << "less than 1 dB of headroom at the module's own amplification";
    EXPECT_GT(20 * std::log10(stats.rms), -30.0) << "too quiet overall";
    // The small addend keeps the logarithm finite: a second of pure silence is reported as -180 dB
    // instead of minus infinity.
    for (size_t second = 0; second < stats.window_rms.size(); ++second)
        EXPECT_GT(20 * std::log10(stats.window_rms[second] + 1e-9), -45.0) << "near silence in second " << second;
}

INSTANTIATE_TEST_SUITE_P(Magazine, ShippedTune, testing::ValuesIn(kTunes),
                         [](const testing::TestParamInfo<Tune>& info) {
                             // Test names may hold letters, digits and underscores, so the dash
                             // and the dot of the file name cannot stay: mq-03.001 becomes
                             // tune_001.
                             std::string name = info.param.file;
                             return "tune_" + name.substr(name.size() - 3);
                         });

// libmikmod keeps global state: one initialisation with the silent driver
// serves every case.
class MikmodLoad : public testing::TestWithParam<Tune> {
protected:
    static void SetUpTestSuite() {
        // The driver is registered first because MikMod_Init picks its output from the registered
        // ones. With DSM as the one loader registered here, the tunes have to be recognised as
        // that format.
        MikMod_RegisterDriver(&drv_nos);
        MikMod_RegisterLoader(&load_dsm);
        ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
    }
    static void TearDownTestSuite() { MikMod_Exit(); }
};

TEST_P(MikmodLoad, LoadsWithTheSameShape) {
    std::vector<uint8_t> bytes = load_tune(GetParam());
    // The limit of 64 voices lies well above the 16 channels a tune may have. The last argument
    // turns off the search for hidden patterns.
    MODULE* module = Player_LoadMem(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 64, 0);
    ASSERT_NE(module, nullptr) << MikMod_strerror(MikMod_errno);
    EXPECT_STREQ(module->songname, GetParam().title);
    // Channels, orders, instruments and patterns as libmikmod counted them, against the words in
    // the song header.
    EXPECT_EQ(module->numchn, u16(bytes, 20 + 42));
    EXPECT_EQ(module->numpos, u16(bytes, 20 + 36));
    EXPECT_EQ(module->numsmp, u16(bytes, 20 + 38));
    EXPECT_EQ(module->numpat, u16(bytes, 20 + 40));
    // The loaded module belongs to the caller and must be freed before the suite shuts the library
    // down.
    Player_Free(module);
}

INSTANTIATE_TEST_SUITE_P(Magazine, MikmodLoad, testing::ValuesIn(kTunes), [](const testing::TestParamInfo<Tune>& info) {
    std::string name = info.param.file;
    return "tune_" + name.substr(name.size() - 3);
});

}  // namespace
