// What setup writes is what the magazine reads: with the file setup left,
// the magazine starts its music instead of asking for the setup program.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario.h"
#include "scratch_dir.h"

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
