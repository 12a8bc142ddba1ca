// The music as a reader meets it: the real magazine, headless, in a scratch
// directory, with its sound recorded on machine time.
#include <gtest/gtest.h>

#include <cmath>

#include "scenario.h"
#include "scratch_dir.h"
#include "test_modules.h"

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
    static void write_config(std::uint8_t type) { ScratchDir::write("SOUND.CFG", {type, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC}); }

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
    EXPECT_EQ(r.out.rfind("MOONQUILL ISSUE #3\nPlease run SETUP.EXE to configure.\nRuntime error 002 at ", 0), 0u) << r.out;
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
