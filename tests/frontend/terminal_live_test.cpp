// The terminal frontend for real, in a tmux pane: the screen with the DAC's
// colours, keys arriving as the BIOS gives them, the terminal as it was
// after a SIGTERM, the refusal of a small terminal, the magazine's main
// screen and the key overlay over it, and both programs at 80x24. Skipped where tmux is not installed.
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
        // What the runs remember for the next stays in the test's own folder.
        setenv("XDG_STATE_HOME", (dir.path() + "/state").c_str(), 1);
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

// --article types the way there as the magazine asks for keys; Esc then
// returns to the article's screen, as it does for a reader who went there.
TEST_F(TerminalLive, ArticleOpensThroughTheMenusAndEscReturnsToItsScreen) {
    copy_magazine_files(dir.path());
    TmuxPane pane(100, 30, dir.path(), quoted(ZINE_BIN) + " --terminal --article quotes");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("assorted scene quotes") != std::string::npos; }, 15))
        << pane.capture();
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Turn over a new leaf") != std::string::npos; }, 15))
        << pane.capture();
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Configuracion") != std::string::npos; }, 15))
        << pane.capture();
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15));
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0");
}

TEST_F(TerminalLive, MuteAndVolumeAreRememberedForTheNextRun) {
    const std::string remembered = dir.path() + "/state/moonquill/remembered";
    struct Case {
        const char* options;
        const char* remembers;
    } cases[] = {
        {"--mute", "volume 100\nmute 1\n"}, {"", "volume 100\nmute 1\n"}, {"--volume=40", "volume 40\nmute 0\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::remove((dir.path() + "/after.txt").c_str());
        // No magazine here: the run ends at once with its runtime error.
        TmuxPane pane(100, 30, dir.path(), quoted(ZINE_BIN) + " --terminal " + c.options);
        ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
        EXPECT_EQ(live::rtrim(file("rc.txt")), "2");
        EXPECT_NE(live::read_text(remembered).find(c.remembers), std::string::npos) << live::read_text(remembered);
    }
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

TEST_F(TerminalLive, RefusesATerminalSmallerThan80By24) {
    TmuxPane pane(80, 23, dir.path(), quoted(PROBE_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << pane.capture();
    EXPECT_EQ(live::rtrim(file("rc.txt")), "1") << pane.capture();
    EXPECT_NE(pane.capture().find("at least 80 by 24"), std::string::npos) << pane.capture();
    EXPECT_EQ(file("after.txt"), file("before.txt"));
}

namespace {
// Row r (1-based) of a pane's capture, without its trailing blanks.
std::string pane_row(const std::string& capture, int r) {
    const std::vector<std::string> rows = live::lines_of(capture);
    return std::size_t(r) <= rows.size() ? live::rtrim(rows[std::size_t(r - 1)]) : std::string();
}
}  // namespace

// The usual size of a terminal and of ssh: 24 rows show 24 of the 25,
// following the row that matters, through the menus, an article from its
// top to its end and back, and the competition.
TEST_F(TerminalLive, At80x24TheMagazineIsReadThroughItsMenusArticlesAndCompetition) {
    copy_magazine_files(dir.path());
    // The same screens headless, in a copy of its own (the run counter):
    // the main menu, the top of an article and its end.
    ScenarioRun headless;
    {
        ScratchDir other;
        copy_magazine_files(other.path());
        headless = run_headless(ZINE_BIN, other.path(),
                                "wait:3000 snap Down Enter wait:3000 Down Enter wait:3000 snap End wait:500 snap Esc");
    }
    ASSERT_EQ(headless.snapshots.size(), 4u) << headless.err;
    const nlohmann::json &menu = headless.snapshots[0], &top = headless.snapshots[1], &end = headless.snapshots[2];
    ASSERT_NE(ScenarioRun::row(end, 25).find("·····"), std::string::npos) << "the article's last row has something";

    TmuxPane pane(80, 24, dir.path(), quoted(ZINE_BIN) + " --terminal");
    auto shows = [&](int pane_r, const nlohmann::json& snap, int snap_r) {
        return live::wait_for(
            [&] { return pane_row(pane.capture(), pane_r) == live::rtrim(ScenarioRun::row(snap, snap_r)); }, 15);
    };
    // The menu's rows 24 and 25 are empty: the terminal shows rows 1 to 24.
    for (int r : {1, 15, 22}) ASSERT_TRUE(shows(r, menu, r)) << r << "\n" << pane.capture();
    pane.keys("Down Enter");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Telstra and timed calls") != std::string::npos; }))
        << pane.capture();
    pane.keys("Down Enter");
    ASSERT_TRUE(shows(1, top, 1)) << "an article opens at its top\n" << pane.capture();
    ASSERT_TRUE(shows(5, top, 5));
    // At its end the page has scrolled down: its last row is in sight.
    pane.keys("End");
    ASSERT_TRUE(shows(24, end, 25)) << pane.capture();
    EXPECT_TRUE(shows(1, end, 2)) << pane.capture();
    pane.keys("Home");
    ASSERT_TRUE(shows(1, top, 1)) << "and back at its top, the first row\n" << pane.capture();
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Scene news in brief") != std::string::npos; }, 15));
    pane.keys("Escape");
    ASSERT_TRUE(shows(15, menu, 15)) << pane.capture();

    // The competition, typed a few keys at a time as a person types.
    pane.keys("Up Up Enter");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Type in lowercase only.") != std::string::npos; }))
        << pane.capture();
    for (const char* answer : {"nlhn ygtj", "old trapper", "unbending saddler", "wobbly heron", "mirth 4826"}) {
        const std::string a = answer;
        for (std::size_t i = 0; i < a.size(); i += 6) {
            const std::string part = a.substr(0, i + 6);
            pane.keys("-l " + quoted(a.substr(i, 6)));
            ASSERT_TRUE(live::wait_for([&] { return pane.capture().find(part) != std::string::npos; }))
                << pane.capture();
        }
        pane.keys("Enter");
    }
    ASSERT_TRUE(live::wait_for([&] {
        return pane_row(pane.capture(), 16).find("THE PASSWORD IS : ") != std::string::npos;
    })) << pane.capture();
    EXPECT_NE(pane_row(pane.capture(), 17).find("Call Reredivo asap."), std::string::npos) << pane.capture();
    pane.keys("Enter");
    ASSERT_TRUE(shows(15, menu, 15)) << pane.capture();
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15));
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0");
    EXPECT_EQ(file("after.txt"), file("before.txt"));
}

// Setup's bottom row carries its credit line, its top row only a frame:
// the terminal shows rows 2 to 25.
TEST_F(TerminalLive, At80x24SetupShowsItsListsAndItsBottomLine) {
    ScenarioRun headless;
    {
        ScratchDir other;
        headless = run_headless(SETUP_BIN, other.path(), "Enter snap Esc Esc");
    }
    ASSERT_EQ(headless.snapshots.size(), 2u) << headless.err;
    const nlohmann::json& cards = headless.snapshots[0];
    TmuxPane pane(80, 24, dir.path(), quoted(SETUP_BIN) + " --terminal");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Main Menu") != std::string::npos; }))
        << pane.capture();
    pane.keys("Enter");
    ASSERT_TRUE(live::wait_for([&] {
        const std::string c = pane.capture();
        for (int r = 1; r <= 24; ++r)
            if (pane_row(c, r) != live::rtrim(ScenarioRun::row(cards, r + 1))) return false;
        return true;
    })) << pane.capture();
    pane.keys("Escape Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }));
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0");
    EXPECT_NE(pane.capture().find("Setup aborted."), std::string::npos) << pane.capture();
    EXPECT_FALSE(live::exists(dir.path() + "/SOUND.CFG"));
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
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Paused: enlarge to 80x24") != std::string::npos; }))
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
