// The terminal frontend for real, in a tmux pane: the screen with the DAC's
// colours, keys arriving as the BIOS gives them, the terminal as it was
// after a SIGTERM, the refusal of a small terminal, the magazine's main
// screen and the key overlay over it. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "tests/support/live_support.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
using live::quoted;

// Runs `command` in `dir` in a pane of its own; afterwards the exit code goes
// to rc.txt, the terminal's settings before and after to before.txt and
// after.txt, and the pane stays open. The program's standard error is the
// pane: a test that fails shows it.
class TmuxPane : public live::TmuxPane {
public:
    TmuxPane(int width, int height, const std::string& dir, const std::string& command)
        : live::TmuxPane(width, height, dir,
                         "stty -a > before.txt; " + command + "; echo $? > rc.txt; stty -a > after.txt; sleep 600") {}
};

class TerminalLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!live::have("tmux")) GTEST_SKIP() << "tmux is not installed";
    }
    std::string file(const std::string& name) const { return live::read_text(dir.path() + "/" + name); }
    // The program has ended and the shell has noted the terminal's settings after it.
    bool ended() const { return !file("after.txt").empty(); }

    ScratchDir dir;
};

TEST_F(TerminalLive, ShowsTheDacColoursAndReadsKeysAsTheBiosGivesThem) {
    TmuxPane pane(100, 30, dir.path(), "COLORTERM=truecolor " + quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("frontend probe") != std::string::npos; }));
    const std::string screen = pane.capture(true);
    EXPECT_NE(screen.find("48;2;255;129;0"), std::string::npos) << "the DAC's orange as the background";
    EXPECT_NE(pane.capture().find("╔══╗ ░▒▓█ code page 437"), std::string::npos);

    pane.keys("Up Down Home End PPage NPage IC DC Escape");
    ASSERT_TRUE(live::wait_for([&] { return live::lines_of(file("keys.txt")).size() >= 9; }));
    EXPECT_EQ(live::lines_of(file("keys.txt")),
              (std::vector<std::string>{"4800", "5000", "4700", "4f00", "4900", "5100", "5200", "5300", "1b"}));
    pane.keys("q");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0") << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
}

TEST_F(TerminalLive, SigtermLeavesTheTerminalAsItWas) {
    TmuxPane pane(100, 30, dir.path(), quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for(
        [&] { return live::exists(dir.path() + "/pid.txt") && pane.capture().find("probe") != std::string::npos; }));
    const pid_t pid = std::stoi(file("pid.txt"));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "255") << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
    // Back on the normal screen, the program's rows were handed over.
    EXPECT_NE(pane.capture().find("frontend probe: white on orange"), std::string::npos);
}

TEST_F(TerminalLive, RuntimeErrorLeavesTheTerminalAsItWasAndItsLineBehind) {
    // No magazine files at all: the font bank is missing at start-up.
    TmuxPane pane(100, 30, dir.path(), quoted(ZINE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "2") << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
    EXPECT_NE(pane.capture().find("Runtime error 002 at "), std::string::npos) << pane.capture();
    EXPECT_NE(pane.capture().find("looked for in " + dir.path()), std::string::npos) << pane.capture();
}

TEST_F(TerminalLive, ColoursFollowWhatTheTerminalSaysAndADumbOneIsRefused) {
    TmuxPane pane(100, 30, dir.path(), "COLORTERM= " + quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("frontend probe") != std::string::npos; }));
    EXPECT_NE(pane.capture(true).find("48;5;208"), std::string::npos) << "orange, the nearest of 256";
    pane.keys("q");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();

    ScratchDir other;
    TmuxPane dumb(100, 30, other.path(), "TERM=dumb " + quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return !live::read_text(other.path() + "/after.txt").empty(); }));
    EXPECT_EQ(live::rtrim(live::read_text(other.path() + "/rc.txt")), "1") << dumb.capture();
    EXPECT_NE(dumb.capture().find("TERM=dumb"), std::string::npos) << dumb.capture();
}

TEST_F(TerminalLive, RefusesATerminalSmallerThan80By25) {
    TmuxPane pane(70, 20, dir.path(), quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "1") << pane.capture();
    EXPECT_NE(pane.capture().find("at least 80 by 25"), std::string::npos) << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
}

TEST_F(TerminalLive, ZineShowsItsMainScreen) {
    copy_magazine_files(dir.path());
    // The same start, headless, in a copy of its own (the run counter).
    ScenarioRun headless;
    {
        ScratchDir other;
        copy_magazine_files(other.path());
        headless = run_headless(ZINE_BIN, other.path(), "wait:3000 snap");
    }
    ASSERT_FALSE(headless.snapshots.empty());
    const nlohmann::json& snap = headless.snapshots.front();

    TmuxPane pane(100, 30, dir.path(), quoted(ZINE_BIN) + " --terminal");
    std::vector<std::string> rows;
    // The marquee row and below may still move; the rows above it must match.
    ASSERT_TRUE(live::wait_for(
        [&] {
            rows = live::lines_of(pane.capture());
            if (rows.size() < 22) return false;
            for (int r = 1; r <= 22; ++r)
                if (live::rtrim(rows[std::size_t(r - 1)]) != live::rtrim(ScenarioRun::row(snap, r))) return false;
            return true;
        },
        15))
        << pane.capture();
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15)) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0") << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
    // No SOUND.CFG here: said where it stays in sight, after the end screen.
    EXPECT_NE(pane.capture().find("setup chooses the sound card"), std::string::npos) << pane.capture();
}

TEST_F(TerminalLive, ShrinkingPausesWithANoteAndTheScreenComesBackWhenItFits) {
    TmuxPane pane(100, 30, dir.path(), quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("frontend probe") != std::string::npos; }));
    pane.resize(60, 20);
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Paused: enlarge to 80x25") != std::string::npos; }))
        << pane.capture();
    pane.keys("a");  // typed blind: not taken
    pane.resize(100, 30);
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("frontend probe") != std::string::npos; }))
        << pane.capture();
    pane.keys("b q");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0") << pane.capture();
    EXPECT_EQ(live::lines_of(file("keys.txt")), (std::vector<std::string>{"62", "71"}));
}
}  // namespace

TEST_F(TerminalLive, F1ShowsTheKeyOverlayAndAnyKeyHidesIt) {
    copy_magazine_files(dir.path());
    TmuxPane pane(100, 30, dir.path(), quoted(ZINE_BIN) + " --terminal");
    // The main menu, once it stands still (the marquee has stopped).
    std::string menu;
    ASSERT_TRUE(live::wait_for(
        [&] {
            const std::string before = pane.capture();
            usleep(300000);
            menu = pane.capture();
            return menu == before && menu.find("Configuracion") != std::string::npos;
        },
        15))
        << pane.capture();
    pane.keys("F1");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("any key closes this help") != std::string::npos; }))
        << pane.capture();
    EXPECT_NE(pane.capture().find("glide up or down"), std::string::npos);
    // The key that hides it goes no further: Esc would have left the magazine.
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture() == menu; })) << pane.capture();
    EXPECT_FALSE(ended());
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15)) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0") << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
}
