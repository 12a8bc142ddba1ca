// The sound kit: its answers in every state, the cards' character, sample
// conversion, the canonical image the player gets, and playing through the
// output on machine time.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "console/memory.h"
#include "soundkit/kit_driver.h"
#include "soundkit/module_image.h"
#include "tests/music/music_fixture.h"
#include "tests/music/test_modules.h"
#include "zine/music/module_loader.h"

using namespace test_modules;

namespace {
// The helpers rest on the fixture's machine clock: sound is made by polling the kit while time
// moves forward, and the tests then look back into the recorded frames by time.
class KitTest : public MusicTest {
protected:
    void SetUp() override { set_memory_policy_report(con); }

    // Polls as the timer would, 70 times a second, for `ms` of machine time.
    void play_for(double ms) {
        // The clock is looked at between polls, so a stretch may run past its end by about one
        // period (1000 / 70 = 14.3 ms).
        for (double end = now_ms() + ms; now_ms() < end;) {
            m.wait_ns(1000000000ull / 70);
            kit_poll(music.kit);
        }
    }
    // Goes through a real file, so the song takes the loader's path. Each call overwrites
    // tune.dsm; the caller checks the result for null and frees it.
    MusicModule* load_song(const dsmf::Song& song) {
        write_file("tune.dsm", bytes_of(song));
        return load_module(con, music, "tune.dsm", 0);
    }
    // `ms` of frames from the first sound after `from_ms`.
    std::vector<StereoFrame> heard_from(double from_ms, double ms) const {
        // Skipping the leading silence lines up two recordings, whatever gap lies between starting
        // to play and the first sound.
        auto first = std::find_if(frames.begin() + std::ptrdiff_t(frame_at_ms(from_ms)), frames.end(),
                                  [](const StereoFrame& f) { return f.left != 0 || f.right != 0; });
        // Cut to what was recorded: if silence is all that follows from_ms, first is the end and
        // the result is empty.
        std::size_t n = std::min<std::size_t>(frame_at_ms(ms), std::size_t(frames.end() - first));
        return {first, first + std::ptrdiff_t(n)};
    }

    // Flags and length are stored as one byte each, so data must hold fewer than 256 bytes. The
    // header points into data without copying it: the vector must outlive the header and must not
    // grow meanwhile.
    InstrumentHeader header(std::uint16_t flags, std::vector<std::uint8_t>& data) {
        InstrumentHeader h{};
        h.bytes[13] = std::uint8_t(flags);
        h.bytes[16] = std::uint8_t(data.size());
        h.samples = data.data();
        return h;
    }
};
}  // namespace

// No kit_init has run here: queries must give zero or false, and the sample bytes must stay
// unconverted.
TEST_F(KitTest, UninitialisedKitDoesNothing) {
    std::vector<std::uint8_t> data = {1, 2, 3};
    InstrumentHeader h = header(0, data);
    MusicModule module{};
    EXPECT_EQ(kit_sample_storage(music.kit), 0);
    EXPECT_FALSE(kit_upload_sample(music.kit, &h));
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(kit_play_module(music.kit, &module));
    kit_free_sample(music.kit, &h);
    kit_open_voices(music.kit, 4, 48);
    kit_stop_module(music.kit);
    kit_set_music_volume(music.kit, 10);
    // Taken before the poll, so that the last check shows an uninitialised kit does not even count
    // it.
    std::uint64_t polls = music.kit.polls;
    kit_poll(music.kit);
    kit_done(music.kit);
    EXPECT_FALSE(music.kit.initialised);
    EXPECT_EQ(music.kit.polls, polls);
}

TEST_F(KitTest, CardTypesKeepTheirCharacter) {
    // The columns after configured_rate are what the kit must report. Type 1 keeps 16000 but
    // brings 44100 down to 22050; type 5 reports 44100 though 8000 was configured; types 6 and 255
    // come out like type 0.
    struct Case {
        int type, configured_rate;
        std::uint16_t storage;
        int rate, channels, bits;
        bool interpolation;
    } cases[] = {
        {0, 22050, 2, 0, 0, 0, false},     {1, 16000, 1, 16000, 1, 8, false}, {1, 44100, 1, 22050, 1, 8, false},
        {2, 44100, 1, 44100, 1, 8, false}, {3, 22050, 1, 22050, 2, 8, false}, {4, 44100, 1, 44100, 2, 16, false},
        {5, 8000, 2, 44100, 2, 16, true},  {6, 44100, 2, 0, 0, 0, false},     {255, 44100, 2, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(kit_init(music.kit, con, card(c.type, c.configured_rate)));
        EXPECT_FALSE(kit_init(music.kit, con, card(c.type, c.configured_rate)));  // already initialised
        const KitDriver& s = music.kit;
        EXPECT_EQ(kit_sample_storage(music.kit), c.storage);
        EXPECT_EQ(s.card.rate, c.rate);
        EXPECT_EQ(s.card.channels, c.channels);
        EXPECT_EQ(s.card.bits, c.bits);
        EXPECT_EQ(s.card.interpolation, c.interpolation);
        EXPECT_EQ(s.volume, 255);
        // Without this the next round's first kit_init would be refused, just as the second one
        // above is.
        kit_done(music.kit);
    }
    // The Ultrasound's own rate falls as voices are opened beyond 14.
    ASSERT_TRUE(kit_init(music.kit, con, card(5)));
    kit_open_voices(music.kit, 16, 48);
    // 44100 * 14 / 16 = 38587.5, with the fraction dropped.
    EXPECT_EQ(music.kit.card.rate, 38587);
}

TEST_F(KitTest, ACardThatDoesNotAnswerFailsButTheSilentDriverAlwaysStarts) {
    SoundCardConfig odd_port = card(4);
    odd_port.port = 0x300;
    EXPECT_FALSE(kit_init(music.kit, con, odd_port));
    SoundCardConfig odd_dma = card(5);
    odd_dma.dma = 5;
    EXPECT_FALSE(kit_init(music.kit, con, odd_dma));
    odd_port.card_type = 0;  // no card: nothing to answer
    // Succeeds after two refusals with no kit_done between them: a failed kit_init leaves the kit
    // uninitialised.
    EXPECT_TRUE(kit_init(music.kit, con, odd_port));
    kit_done(music.kit);

    // Without any audio device every card stays silent, and says so.
    con.audio = nullptr;
    for (int type = 1; type <= 5; ++type) EXPECT_FALSE(kit_init(music.kit, con, card(type))) << type;
    // These do start, so each needs its kit_done before the next try.
    for (int type : {0, 6}) {
        EXPECT_TRUE(kit_init(music.kit, con, card(type))) << type;
        kit_done(music.kit);
    }
}

TEST_F(KitTest, UploadsConvertToSignedBytesInPlace) {
    // Flag 0x02 marks signed bytes and 0x04 deltas. Sums wrap at 256: in the third row 0x20 + 0xF0
    // = 0x110 gives 0x10. In the last row the sums are 0x80, 0x81, 0x80, 0x00, and flipping the
    // top bit gives 0x00, 0x01, 0x00, 0x80.
    struct Case {
        std::uint16_t flags;
        std::vector<std::uint8_t> in, out;
    } cases[] = {
        {0x02, {0x00, 0x7F, 0x80, 0xFF}, {0x00, 0x7F, 0x80, 0xFF}},  // signed: as it is
        {0x00, {0x00, 0x7F, 0x80, 0xFF}, {0x80, 0xFF, 0x00, 0x7F}},  // unsigned: sign flipped
        {0x06, {0x10, 0x10, 0xF0, 0x01}, {0x10, 0x20, 0x10, 0x11}},  // signed deltas summed
        {0x04, {0x80, 0x01, 0xFF, 0x80}, {0x00, 0x01, 0x00, 0x80}},  // unsigned deltas: summed, then flipped
    };
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    // Not const: the header points at c.in, and the upload rewrites that very buffer.
    for (auto& c : cases) {
        SCOPED_TRACE(c.flags);
        InstrumentHeader h = header(c.flags, c.in);
        EXPECT_TRUE(kit_upload_sample(music.kit, &h));
        EXPECT_EQ(c.in, c.out);
        EXPECT_EQ(h.card_ref, 0u);
    }
    kit_done(music.kit);

    // The Ultrasound takes its own copy, converted, into card memory.
    ASSERT_TRUE(kit_init(music.kit, con, card(5)));
    std::vector<std::uint8_t> data = {0x00, 0x40};
    InstrumentHeader h = header(0x00, data);
    EXPECT_TRUE(kit_upload_sample(music.kit, &h));
    EXPECT_NE(h.card_ref, 0u);
    // Card memory is counted by the space taken, not by sample length: two bytes use up 32.
    EXPECT_EQ(music.kit.card_memory_used(), 32u);
    kit_free_sample(music.kit, &h);
    // Freeing also clears the reference, so the header no longer names released memory.
    EXPECT_EQ(h.card_ref, 0u);
    EXPECT_EQ(music.kit.card_memory_used(), 0u);
}

TEST_F(KitTest, ThePlayerGetsACanonicalImage) {
    dsmf::Song song = square_song(3);
    song.orders = {0, 1, 2};
    song.amplification = 48;
    Bytes bytes = bytes_of(song);
    // Orders 1 and 3 become entries with the top bit set, to be passed over;
    // the instrument header carries junk where the player must see zeros.
    bytes[12 + 8 + 64 + 1] = 0x81;
    bytes[12 + 8 + 36] = 4;   // four listed, the fourth 0xFF
    bytes[12 + 8 + 28] = 99;  // a restart position beyond the list
    // 12 for the RIFF header, 8 + 192 for the song chunk and 8 for the next chunk header make 220,
    // where the instrument data starts. This holds as long as the writer puts the instrument right
    // after the song.
    std::size_t inst = 12 + 8 + 192 + 8;
    bytes[inst + 28] = 0x12;
    bytes[inst + 34] = 0xAC;
    bytes[inst + 35] = 0x01;
    write_file("tune.dsm", bytes);
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    MusicModule* module = load_module(con, music, "tune.dsm", 0);
    ASSERT_NE(module, nullptr);

    auto samples = [](const InstrumentHeader& h) -> const std::uint8_t* { return h.samples; };
    Bytes image = module_image(*module, 0, samples);
    const std::uint8_t* s = image.data() + 20;
    EXPECT_EQ(read_u16(s + 36), 2);  // orders 0 and 2
    EXPECT_EQ(s[64], 0);
    EXPECT_EQ(s[65], 2);
    EXPECT_EQ(read_u16(s + 38), 1);  // samples
    EXPECT_EQ(read_u16(s + 40), 3);  // patterns
    // The song's own 48 does not show here: the 0 passed to module_image decides this byte.
    EXPECT_EQ(s[45], 0x80);          // amplification 0: by channel count
    for (int i = 28; i < 36; ++i) EXPECT_EQ(s[i], 0) << i;
    const std::uint8_t* h = image.data() + 12 + 8 + 192 + 8;
    // A delta flag left in place would make the player sum the samples a second time.
    EXPECT_EQ(read_u16(h + 13), instrument_loops | instrument_signed);  // delta decoded already
    EXPECT_EQ(read_u32(h + 28), 0u);
    EXPECT_EQ(read_u16(h + 32), 8363);
    EXPECT_EQ(read_u16(h + 34), 0);
    EXPECT_EQ(std::int8_t(h[64]), 90);  // the decoded square wave

    std::ostringstream log;
    // A separate reader of the format: its counts show that the image hangs together as a whole,
    // not just that single bytes are right.
    openmpt::module player(image.data(), image.size(), log);
    EXPECT_EQ(player.get_num_orders(), 2);
    EXPECT_EQ(player.get_num_samples(), 1);
    EXPECT_EQ(player.get_num_patterns(), 3);
    EXPECT_EQ(player.get_num_channels(), 4);
    EXPECT_EQ(module_image(*module, 60, samples)[20 + 45], 60);
    free_module(con, music.kit, module);
}

TEST_F(KitTest, PlaysForEverStopsAtOnceAndRestartsFromTheBeginning) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    MusicModule* module = load_song(square_song(1, 1));  // 64 rows of 20 ms: 1.28 s
    ASSERT_NE(module, nullptr);
    kit_open_voices(music.kit, module->channel_count(), module->amplification());
    EXPECT_TRUE(kit_play_module(music.kit, module));
    EXPECT_FALSE(kit_play_module(music.kit, module));  // already playing
    double start = now_ms();
    // Nearly four passes of 1.28 s, so the module has to wrap round three times without a gap.
    play_for(5000);
    for (double t = start; t < start + 4900; t += 100) EXPECT_GT(rms(t, t + 100), 1000) << t;

    kit_stop_module(music.kit);
    // Taken before any further polling: silence must begin at this moment, with no queued sound
    // running out afterwards.
    double stopped = now_ms();
    play_for(500);
    EXPECT_EQ(rms(stopped, now_ms()), 0);

    // Played again, the module starts over: the same frames as the first time.
    EXPECT_TRUE(kit_play_module(music.kit, module));
    double again = now_ms();
    play_for(1500);
    // 1400 ms reaches past the 1.28 s loop point, so the wrap is compared as well.
    std::vector<StereoFrame> first_time = heard_from(start, 1400), second_time = heard_from(again, 1400);
    // Two empty recordings would also compare equal; the full length rules that out.
    EXPECT_EQ(second_time.size(), frame_at_ms(1400));
    EXPECT_TRUE(first_time == second_time);

    kit_stop_module(music.kit);
    free_module(con, music.kit, module);
}

TEST_F(KitTest, VolumeAppliesAtOnce) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    MusicModule* module = load_song(square_song(1, 1));
    ASSERT_NE(module, nullptr);
    kit_open_voices(music.kit, module->channel_count(), module->amplification());
    ASSERT_TRUE(kit_play_module(music.kit, module));
    play_for(200);
    double changed = now_ms();
    double before = rms(changed - 100, changed);
    // kit_init leaves the volume at 255, and 51 / 255 = 0.2.
    kit_set_music_volume(music.kit, 51);
    play_for(200);
    // From the very next frame on, a fifth of the level.
    EXPECT_NEAR(rms(changed, changed + 100) / before, 0.2, 0.02);
    kit_stop_module(music.kit);
    free_module(con, music.kit, module);
}

TEST_F(KitTest, EachCardShapesTheSound) {
    struct Case {
        int type, rate;
    } cases[] = {{1, 16000}, {2, 44100}, {3, 22050}, {4, 44100}, {5, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        frames.clear();
        ASSERT_TRUE(kit_init(music.kit, con, card(c.type, c.rate)));
        MusicModule* module = load_song(square_song(1, 3));
        ASSERT_NE(module, nullptr);
        kit_open_voices(music.kit, module->channel_count(), module->amplification());
        ASSERT_TRUE(kit_play_module(music.kit, module));
        // A running count kept by the output, not an index into frames, which was just cleared.
        // The difference below tells how many frames at the end of the recording belong to this
        // run.
        std::size_t first = output.frames_played();
        play_for(1000);
        // Stopped before it is freed, so that the kit is not left playing a module that is gone.
        kit_stop_module(music.kit);
        free_module(con, music.kit, module);
        kit_done(music.kit);
        std::vector<StereoFrame> played(frames.end() - std::ptrdiff_t(output.frames_played() - first), frames.end());
        std::size_t loud = 0;
        for (const StereoFrame& f : played) loud += f.left != 0;
        EXPECT_GT(loud, played.size() / 2);
        // The 8-bit cards at the output rate show only 256 levels; the
        // first two are mono.
        if (c.type <= 3 && c.rate == 44100) {
            // An 8-bit level fills the high byte of a 16-bit frame and leaves the low byte zero.
            // Of the cases above type 2 alone gets here; types 1 and 3 run at lower rates.
            for (const StereoFrame& f : played) ASSERT_EQ(f.left & 0xFF, 0);
        }
        if (c.type <= 2) {
            for (const StereoFrame& f : played) ASSERT_EQ(f.left, f.right);
        }
    }
}
