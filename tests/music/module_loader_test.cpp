// The module loader on modules built here: every failure code where it
// belongs, and nothing left taken or open afterwards.
#include "zine/music/module_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/memory.h"
#include "soundkit/kit_driver.h"
#include "tests/music/music_fixture.h"
#include "tests/music/test_modules.h"

using namespace test_modules;

namespace {
class LoaderTest : public MusicTest {
protected:
    void SetUp() override { set_memory_policy_report(con); }

    // Loads `bytes` as "tune.dsm"; on failure checks that nothing stayed
    // taken (heap blocks, card memory) and no file stayed open.
    MusicModule* load(const Bytes& bytes) {
        write_file("tune.dsm", bytes);
        std::size_t blocks = m.heap.blocks();
        MusicModule* module = load_module(con, music, "tune.dsm", 0);
        EXPECT_EQ(m.files.open_count(), 0);
        if (!module) {
            EXPECT_EQ(m.heap.blocks(), blocks);
            EXPECT_EQ(music.kit.card_memory_used(), 0u);
        }
        return module;
    }
    std::uint16_t code_of(const Bytes& bytes) {
        music.last_load_error = 0;
        MusicModule* module = load(bytes);
        free_module(con, music.kit, module);
        return module ? 0 : music.last_load_error;
    }

    Bytes small_module() { return riff({song_chunk(), instrument_chunk(100), pattern_chunk()}); }
};
}  // namespace

TEST_F(LoaderTest, LoadsSongInstrumentsAndPatternsAndReleasesThemAll) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    std::size_t blocks = m.heap.blocks();
    MusicModule* module = load(
        riff({song_chunk(4, {0, 1}), instrument_chunk(100), instrument_chunk(0), pattern_chunk(), pattern_chunk()}));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->channel_count(), 4);
    EXPECT_EQ(module->order_count(), 2);
    ASSERT_NE(module->instruments[0], nullptr);
    EXPECT_EQ(module->instruments[0]->length(), 100u);
    // The Sound Blaster plays from system memory: the loader keeps its copy.
    EXPECT_NE(module->instruments[0]->samples, nullptr);
    EXPECT_EQ(module->instruments[0]->samples[0], 0x40);
    EXPECT_FALSE(module->instruments[1]->has_data());
    EXPECT_EQ(module->instruments[2], nullptr);
    EXPECT_NE(module->patterns[1], nullptr);
    EXPECT_EQ(pattern_length(module->patterns[1]), 66);
    EXPECT_EQ(module->patterns[2], nullptr);
    free_module(con, music.kit, module);
    EXPECT_EQ(m.heap.blocks(), blocks);
}

// The heap is charged what the records take on the magazine's 16-bit
// machine (far pointers of 4 bytes), never the host's layout: 1104 bytes for
// the module record, 64 for each instrument header, then the sample data
// (while the loader keeps it) and the pattern blocks, in 8-byte units.
TEST_F(LoaderTest, TheHeapIsChargedTheRecordsOfTheSixteenBitMachine) {
    const Bytes bytes = riff({song_chunk(), instrument_chunk(100), instrument_chunk(0), pattern_chunk()});
    struct Case {
        int card_type;
        std::size_t charged;
    } cases[] = {{4, 1104 + 2 * 64 + 104 + 72},  // Sound Blaster 16: the loader keeps the sample
                 {5, 1104 + 2 * 64 + 72}};       // Gravis Ultrasound: the card keeps it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card_type);
        ASSERT_TRUE(kit_init(music.kit, con, card(c.card_type)));
        const std::size_t used = m.heap.used_bytes();
        MusicModule* module = load(bytes);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(m.heap.used_bytes() - used, c.charged);
        free_module(con, music.kit, module);
        EXPECT_EQ(m.heap.used_bytes(), used);
        kit_done(music.kit);
    }
}

TEST_F(LoaderTest, FileFormatFailures) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    Bytes good = small_module();
    Bytes not_riff = good;
    not_riff[0] = 'r';
    Bytes not_dsmf = good;
    not_dsmf[11] = 'X';
    EXPECT_EQ(code_of(not_riff), load_error::bad_format);
    EXPECT_EQ(code_of(not_dsmf), load_error::bad_format);
    EXPECT_EQ(code_of(good), 0);

    music.last_load_error = 0;
    EXPECT_EQ(load_module(con, music, "missing.dsm", 0), nullptr);
    EXPECT_EQ(music.last_load_error, load_error::not_found);
    EXPECT_EQ(m.files.open_count(), 0);

    // Every cut of a good file is a damaged one, wherever it falls.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        ASSERT_EQ(code_of(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size))), load_error::damaged);
    }
    // A RIFF size that overshoots reads on past the last chunk.
    Bytes overshoot = good;
    overshoot[4] += 4;
    EXPECT_EQ(code_of(overshoot), load_error::damaged);
}

// A chunk may claim more than the file holds, and a RIFF size may never
// come out at 0: the loader reads no further than the file's end, with the
// outcomes a reading on to the end would have. The huge file is sparse.
TEST_F(LoaderTest, ClaimsBeyondTheFileEndAtTheFileEnd) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    // An unknown last chunk that claims 4 GiB: its body is passed over, and
    // the load is complete where the RIFF size comes out at 0.
    const Bytes overlong = {'J', 'U', 'N', 'K', 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    Bytes complete = riff({song_chunk(), instrument_chunk(10), pattern_chunk(), overlong});
    const std::uint32_t riff_size = std::uint32_t(complete.size() - 8 - 3 + 0xFFFFFFF0);
    for (int i = 0; i < 4; ++i) complete[std::size_t(4 + i)] = std::uint8_t(riff_size >> (8 * i));
    EXPECT_EQ(code_of(complete), 0);
    // Where it does not, the next chunk head would lie past the end.
    complete[4] ^= 1;
    EXPECT_EQ(code_of(complete), load_error::damaged);

    // 64 MiB of nothing: eight million empty chunks, and a RIFF size that
    // never comes out at 0 (one odd, one that would need 4 GiB of them).
    for (std::uint8_t low : {0xFB, 0xF8}) {
        SCOPED_TRACE(int(low));
        write_file("tune.dsm", {'R', 'I', 'F', 'F', low, 0xFF, 0xFF, 0xFF, 'D', 'S', 'M', 'F'});
        std::filesystem::resize_file("tune.dsm", 12 + (std::uintmax_t(64) << 20));
        music.last_load_error = 0;
        EXPECT_EQ(load_module(con, music, "tune.dsm", 0), nullptr);
        EXPECT_EQ(music.last_load_error, load_error::damaged);
        EXPECT_EQ(m.files.open_count(), 0);
    }
}

// However large the file, the load takes a stop request as it reads.
TEST_F(LoaderTest, AStopRequestEndsTheLoadOfAHugeFile) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    write_file("tune.dsm", {'R', 'I', 'F', 'F', 0xFB, 0xFF, 0xFF, 0xFF, 'D', 'S', 'M', 'F'});
    std::filesystem::resize_file("tune.dsm", std::uintmax_t(3) << 30);
    m.request_stop();
    EXPECT_THROW((void)load_module(con, music, "tune.dsm", 0), StopRequest);
}

TEST_F(LoaderTest, BoundsOfTheRecordAreDamage) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    Bytes big_song = chunk("SONG", Bytes(193, 0));
    EXPECT_EQ(code_of(riff({big_song, pattern_chunk()})), load_error::damaged);

    std::vector<Bytes> hundred(100, instrument_chunk(0));
    hundred.insert(hundred.begin(), song_chunk());
    EXPECT_EQ(code_of(riff(hundred)), 0);
    hundred.push_back(instrument_chunk(0));
    EXPECT_EQ(code_of(riff(hundred)), load_error::damaged);

    std::vector<Bytes> patterns(128, pattern_chunk());
    patterns.insert(patterns.begin(), song_chunk());
    EXPECT_EQ(code_of(riff(patterns)), 0);
    patterns.push_back(pattern_chunk());
    EXPECT_EQ(code_of(riff(patterns)), load_error::damaged);

    EXPECT_EQ(code_of(riff({song_chunk(), instrument_chunk(65535)})), 0);
    EXPECT_EQ(code_of(riff({song_chunk(), instrument_chunk(65536)})), load_error::damaged);

    Bytes short_pattern = chunk("PATT", {1, 0});
    EXPECT_EQ(code_of(riff({song_chunk(), short_pattern})), load_error::damaged);
}

TEST_F(LoaderTest, OtherChunksArePassedOver) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    Bytes odd = chunk("TEXT", Bytes(13, 'x'));  // odd size: no pad byte follows
    MusicModule* module = load(riff({song_chunk(), odd, instrument_chunk(10, 0x02, 7), pattern_chunk()}));
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->instruments[0], nullptr);
    EXPECT_EQ(module->instruments[0]->length(), 10u);
    EXPECT_EQ(module->instruments[0]->samples[9], 7);
    EXPECT_EQ(module->instruments[1], nullptr);
    free_module(con, music.kit, module);
}

TEST_F(LoaderTest, AnEmptyInstrumentNeverReachesTheKit) {
    // With the kit closed any upload would be refused (code 2).
    Bytes empty_only = riff({song_chunk(), instrument_chunk(0), pattern_chunk()});
    EXPECT_EQ(code_of(empty_only), 0);
    EXPECT_EQ(code_of(riff({song_chunk(), instrument_chunk(1)})), load_error::no_card_memory);
}

TEST_F(LoaderTest, UltrasoundCardMemoryRunsOut) {
    ASSERT_TRUE(kit_init(music.kit, con, card(5)));
    EXPECT_EQ(kit_sample_storage(music.kit), 2);
    std::vector<Bytes> chunks = {song_chunk()};
    for (int i = 0; i < 20; ++i) chunks.push_back(instrument_chunk(60000));
    // Seventeen samples of 60000 bytes fit into 1 MiB, the eighteenth does not.
    EXPECT_EQ(code_of(riff(chunks)), load_error::no_card_memory);

    chunks.resize(1 + 17);
    std::size_t blocks = m.heap.blocks();
    MusicModule* module = load(riff(chunks));
    ASSERT_NE(module, nullptr);
    // The card keeps the samples; the loader's copies are gone.
    EXPECT_EQ(m.heap.blocks(), blocks + 1 + 17);
    EXPECT_EQ(module->instruments[16]->samples, nullptr);
    EXPECT_NE(module->instruments[16]->card_ref, 0u);
    EXPECT_GE(music.kit.card_memory_used(), 17u * 60000);
    free_module(con, music.kit, module);
    EXPECT_EQ(music.kit.card_memory_used(), 0u);
    EXPECT_EQ(m.heap.blocks(), blocks);
}

TEST_F(LoaderTest, EveryMemoryRefusalIsCodeOne) {
    ASSERT_TRUE(kit_init(music.kit, con, card(1, 22050)));
    Bytes bytes = riff({song_chunk(), instrument_chunk(3000), pattern_chunk(), instrument_chunk(500), pattern_chunk()});
    // Leave ever more of the heap free: each load either fails for memory
    // (with everything given back) or succeeds once all of it fits.
    bool loaded = false;
    for (std::size_t free = 0; free <= 8192 && !loaded; free += 8) {
        SCOPED_TRACE(free);
        void* ballast = dos_alloc(con, m.heap.free_bytes() - free);
        music.last_load_error = 0;
        MusicModule* module = load(bytes);
        if (module) {
            loaded = true;
            free_module(con, music.kit, module);
        } else {
            EXPECT_EQ(music.last_load_error, load_error::no_memory);
        }
        dos_free(con, ballast);
    }
    EXPECT_TRUE(loaded);
}

TEST_F(LoaderTest, ModuleMayStartAtAnOffset) {
    ASSERT_TRUE(kit_init(music.kit, con, card(4)));
    Bytes bytes(37, 0xEE);
    Bytes module_bytes = small_module();
    bytes.insert(bytes.end(), module_bytes.begin(), module_bytes.end());
    write_file("tune.dsm", bytes);
    MusicModule* module = load_module(con, music, "tune.dsm", 37);
    ASSERT_NE(module, nullptr);
    free_module(con, music.kit, module);
    EXPECT_EQ(load_module(con, music, "tune.dsm", 0), nullptr);
    EXPECT_EQ(music.last_load_error, load_error::bad_format);
}
