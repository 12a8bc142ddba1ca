// The music as a reader meets it: the real magazine, headless, in a scratch
// directory, with its sound recorded on machine time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>

#include "tests/music/test_modules.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
class MusicRun : public ::testing::Test {
protected:
    MusicRun() {
        copy_magazine_files(dir.path());
        std::remove("SOUND.CFG");
    }
    ScenarioRun run(const std::string& keys, const std::vector<std::string>& extra = {}) {
        return run_headless(ZINE_BIN, dir.path(), keys, extra);
    }
    static void write_config(std::uint8_t type) {
        ScratchDir::write("SOUND.CFG", {type, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC});
    }

    // The frames of a 16-bit stereo WAV as written by the output.
    static std::vector<std::int16_t> wav_samples(const std::string& name) {
        Bytes wav = ScratchDir::read(name);
        std::vector<std::int16_t> s(wav.size() > 44 ? (wav.size() - 44) / 2 : 0);
        if (!s.empty()) std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
        return s;
    }
    static double rms(const std::vector<std::int16_t>& s, double from_ms, double to_ms) {
        std::size_t a = std::size_t(from_ms * 44.1) * 2, b = std::min(std::size_t(to_ms * 44.1) * 2, s.size());
        double sum = 0;
        for (std::size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }

    ScratchDir dir;
};
}  // namespace

TEST_F(MusicRun, WithoutConfigurationTheMessageStandsUnderTheTitleAndTheMagazineWorks) {
    ScenarioRun r = run("Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;

    // Without the settings file the start-up screen stays behind with the
    // runtime error, so what stood under the title can be read.
    std::remove("mq-03.cfg");
    r = run("Esc");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out.rfind("MOONQUILL ISSUE #3\nPlease run SETUP.EXE to configure.\nRuntime error 002 at ", 0), 0u)
        << r.out;
}

// "Memory free" with the start tune loaded is what the magazine's own
// 16-bit machine would show, on every host: the records are charged their
// 16-bit size, not the size of the host's structures.
TEST_F(MusicRun, MemoryFreeIsTheSameOnEveryHost) {
    struct Case {
        std::uint8_t type;
        const char* shown;
    } cases[] = {{1, "Memory free: 368936 bytes"},   // Sound Blaster: the samples in system memory
                 {4, "Memory free: 368936 bytes"},   // Sound Blaster 16
                 {5, "Memory free: 451000 bytes"},   // Gravis Ultrasound: the samples on the card
                 {0, "Memory free: 451000 bytes"}};  // the silent driver keeps no samples either
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        write_config(c.type);
        ScenarioRun r = run("snap Esc");
        ASSERT_FALSE(r.snapshots.empty());
        EXPECT_NE(ScenarioRun::row(r.snapshots[0], 18).find(c.shown), std::string::npos)
            << ScenarioRun::row(r.snapshots[0], 18);
    }
}

TEST_F(MusicRun, NoCardAndUnknownCardsStartWithoutAMessage) {
    std::remove("mq-03.cfg");
    for (std::uint8_t type : {0, 6}) {
        SCOPED_TRACE(int(type));
        write_config(type);
        ScenarioRun r = run("Esc");
        EXPECT_EQ(r.out.rfind("MOONQUILL ISSUE #3\nRuntime error 002 at ", 0), 0u) << r.out;
    }
}

TEST_F(MusicRun, TheRecordingFollowsMachineTime) {
    test_modules::write_file("mq-03.001", test_modules::bytes_of(test_modules::square_song(2, 2)));
    write_config(4);
    ScenarioRun r = run("wait:1500 snap wait:500 Esc", {"--wav", "music.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::int16_t> s = wav_samples("music.wav");
    // The file is as long as the run, to the millisecond.
    double seconds = double(s.size() / 2) / 44100;
    EXPECT_NEAR(seconds * 1000, r.last()["t_ms"].get<double>(), 1.0);
    // The start tune is heard within 100 ms of the start and plays on.
    EXPECT_GT(rms(s, 0, 100), 500);
    for (double t = 100; t < 1900; t += 200) EXPECT_GT(rms(s, t, t + 200), 1000) << t;

    // Headless runs without a recording play the same music to nobody.
    r = run("Esc");
    EXPECT_EQ(r.exit_code, 0);
}

// The music screen of the real magazine with the magazine's own tunes:
// volume, another tune, silence and a tune chosen again, each recorded.
TEST_F(MusicRun, TheMusicScreenAsHeard) {
    write_config(4);
    // From the main menu, and from the configuration screen a tune returns to.
    const std::string music_screen = "Up Enter Down Enter ", again = "Down Enter ";
    ScenarioRun r = run("wait:2000 snap " + music_screen +                     // 0: Underwater at full volume
                            "Down Down Down Down Enter wait:2000 snap " +      // 1: low volume
                            "Down Down Down Enter wait:1000 snap " +           // 2: silence
                            "Down Enter wait:2000 snap " + again +             // 3: Sky
                            "Down Down Down Enter wait:1000 snap " +           // 4: silence
                            "Down Down Down Down Down Enter wait:500 snap " +  // 5: medium volume
                            "Down Enter wait:2000 snap " +                     // 6: Sky again
                            "Esc Esc Esc",
                        {"--wav", "music.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 8u);
    std::vector<double> t;
    for (int i = 0; i < 7; ++i) t.push_back(r.snapshots[std::size_t(i)]["t_ms"].get<double>());
    std::vector<std::int16_t> s = wav_samples("music.wav");

    double full = rms(s, 500, t[0]);
    double low = rms(s, t[1] - 1500, t[1]);
    double sky = rms(s, t[3] - 1500, t[3]);
    std::cout << "RMS Underwater " << full << ", at volume 30 " << low << ", then Sky " << sky << "\n";
    EXPECT_GT(full, 1000);
    EXPECT_LT(low / full, 0.25);
    EXPECT_GT(sky / low, 4);
    // Silence, and a volume chosen while silent, bring nothing back.
    EXPECT_EQ(rms(s, t[2] - 800, t[2]), 0);
    EXPECT_EQ(rms(s, t[4] - 800, t[5]), 0);
    EXPECT_NE(ScenarioRun::row(r.snapshots[3], 16).find("Music: Sky (c) Unknown"), std::string::npos);
    EXPECT_NE(ScenarioRun::row(r.snapshots[4], 16).find("Music: Silence (z) sshh"), std::string::npos);

    // Chosen again, Sky plays as it did the first time, from its first note.
    auto first_sound_after = [&](double ms) {
        std::size_t i = std::size_t(ms * 44.1) * 2;
        while (i < s.size() && s[i] == 0) ++i;
        return i & ~std::size_t(1);
    };
    std::size_t a = first_sound_after(t[2]), b = first_sound_after(t[5]);
    EXPECT_LT(double(b) / 2 / 44.1 - t[5], 100);  // heard within 100 ms of the choice
    std::size_t n = 44100 * 2;                    // one second
    ASSERT_LT(b + n, s.size());
    EXPECT_TRUE(
        std::equal(s.begin() + std::ptrdiff_t(a), s.begin() + std::ptrdiff_t(a + n), s.begin() + std::ptrdiff_t(b)));
}
