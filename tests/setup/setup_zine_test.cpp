// What setup writes is what the magazine reads: with the file setup left,
// the magazine starts its music instead of asking for the setup program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
const std::string ask_for_setup = "Please run SETUP.EXE to configure.";

// The music starts right after the title line and the settings file is read
// next. Without a settings file the magazine stops there with runtime error
// 2, so the screen it leaves in the terminal still shows what the music's
// start wrote (a normal run clears it with the next mode set).
ScenarioRun start_magazine_up_to_the_settings(const std::string& dir) {
    std::filesystem::remove(std::filesystem::path(dir) / "mq-03.cfg");
    return run_headless(ZINE_BIN, dir, "Esc");
}

// The sound output of a magazine run that stays a second on the main menu.
std::vector<std::int16_t> magazine_sound(const std::string& dir) {
    std::string wav = dir + "/out.wav";
    ScenarioRun r = run_headless(ZINE_BIN, dir, "wait:1000 Esc", {"--wav", wav});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(wav);
    std::vector<std::int16_t> samples;
    auto data = bytes.find("data");
    if (data == std::string::npos) return samples;
    for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return samples;
}

bool silent(const std::vector<std::int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](std::int16_t v) { return v == 0; });
}
}  // namespace

TEST(SetupAndMagazine, TheMagazineReadsTheFileSetupWrote) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    std::filesystem::remove("SOUND.CFG");

    ScenarioRun before = start_magazine_up_to_the_settings(dir.path());
    EXPECT_EQ(before.exit_code, 2);
    EXPECT_NE(before.out.find("MOONQUILL ISSUE #3"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find(ask_for_setup), std::string::npos) << before.out;

    ScenarioRun setup = run_headless(SETUP_BIN, dir.path(), "Down Enter");
    ASSERT_EQ(setup.out, "Setup file saved.\n");
    ASSERT_EQ(ScratchDir::read("SOUND.CFG").size(), 8u);

    ScenarioRun after = start_magazine_up_to_the_settings(dir.path());
    EXPECT_EQ(after.exit_code, 2);
    EXPECT_NE(after.out.find("MOONQUILL ISSUE #3"), std::string::npos) << after.out;
    EXPECT_EQ(after.out.find(ask_for_setup), std::string::npos) << after.out;
}

TEST(SetupAndMagazine, TheMusicPlaysOnlyOnceSetupHasRun) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    std::filesystem::remove("SOUND.CFG");

    std::vector<std::int16_t> before = magazine_sound(dir.path());
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(silent(before));

    // Sound Blaster 16 at 44100 Hz, the rest as offered.
    ScenarioRun setup = run_headless(SETUP_BIN, dir.path(),
                                     "Enter Down Down Down Enter Enter Enter Enter "
                                     "Down Down Down Down Down Enter Enter");
    ASSERT_EQ(setup.out, "Setup file saved.\n");

    std::vector<std::int16_t> after = magazine_sound(dir.path());
    EXPECT_FALSE(after.empty());
    EXPECT_FALSE(silent(after));
}
