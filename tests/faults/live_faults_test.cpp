// Faults that need a real terminal or window: the terminal closed under the
// magazine, an audio device that cannot be opened or goes away while the
// music plays, and the window closed in the middle of a palette fade. The
// terminal cases run in tmux panes, the window case under Xvfb; each skips
// itself where its tools are missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/faults/fault_run.h"
#include "tests/frontend/png_reader.h"
#include "tests/support/live_support.h"
#include "tests/support/scratch_dir.h"

namespace {
using faults::Bytes;
using live::quoted;

const Bytes sound_blaster_16 = {4, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC};

// A pane of the terminal's own size in the tests here.
class Pane : public live::TmuxPane {
public:
    Pane(const std::string& dir, const std::string& command) : live::TmuxPane(100, 30, dir, command) {}
};

class LiveFault : public ::testing::Test {
protected:
    void SetUp() override {
        if (!live::have("tmux")) GTEST_SKIP() << "tmux is not installed";
        copy_magazine_files(dir.path());
        ScratchDir::write("SOUND.CFG", sound_blaster_16);
        ScratchDir::write("mq-03.cfg", {4, 1, 2});
    }
    std::string file(const std::string& name) const { return live::read_text(dir.path() + "/" + name); }
    bool ended() const { return !file("after.txt").empty(); }
    // The magazine in the pane: the terminal's settings noted before and
    // after, its exit code kept, `env` set for it.
    std::string zine_command(const std::string& env = {}) const {
        return "stty -a > before.txt; " + env + " " + quoted(ZINE_BIN) +
               " --terminal 2> err.txt; echo $? > rc.txt; stty -a > after.txt; sleep 600";
    }
    // What to know when the magazine ended otherwise than expected.
    std::string what_happened(const Pane& pane) const {
        return "its standard error: '" + file("err.txt") + "'; the terminal shows:\n" + pane.capture();
    }
    bool main_menu_shown(const Pane& pane) const {
        return live::wait_for([&] { return pane.capture().find("Configuracion") != std::string::npos; }, 20);
    }
    ScratchDir dir;
};

TEST_F(LiveFault, TerminalClosedUnderTheMagazineIsASafeStop) {
    // The shell around the magazine survives the hang-up with a trap of its
    // own, which the magazine does not inherit (an ignored signal it would),
    // so that it can note the exit code, and then ends; the magazine catches
    // it.
    Pane pane(dir.path(), "trap : HUP; " + quoted(ZINE_BIN) + " --terminal 2> err.txt; echo $? > rc.txt");
    ASSERT_TRUE(main_menu_shown(pane));
    pane.close();
    ASSERT_TRUE(live::wait_for([&] { return !file("rc.txt").empty(); }, 20));
    EXPECT_EQ(live::rtrim(file("rc.txt")), "255") << "its standard error: '" << file("err.txt") << "'";
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 1, 2}));
    EXPECT_EQ(ScratchDir::read("SOUND.CFG"), sound_blaster_16);
}

TEST_F(LiveFault, CtrlCInTheViewerIsASafeStopAndTheTerminalIsRestored) {
    Pane pane(dir.path(), zine_command());
    ASSERT_TRUE(main_menu_shown(pane));
    pane.keys("Enter");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Foreword") != std::string::npos; }, 20));
    pane.keys("Enter");
    ASSERT_TRUE(
        live::wait_for([&] { return pane.capture().find("welcome to MoonQuill issue #3") != std::string::npos; }, 20));
    pane.keys("C-c");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 20)) << what_happened(pane);
    EXPECT_EQ(live::rtrim(file("rc.txt")), "255") << what_happened(pane);
    EXPECT_EQ(file("after.txt"), file("before.txt"));
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 1, 2}));
}

TEST_F(LiveFault, AnAudioDeviceThatCannotBeOpenedMeansNoMusic) {
    // Without the settings file the start-up screen stays behind, so the
    // line under the title can be read in the terminal.
    std::remove("mq-03.cfg");
    Pane pane(dir.path(), zine_command("SDL_AUDIODRIVER=no-such-driver"));
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 20)) << what_happened(pane);
    EXPECT_EQ(live::rtrim(file("rc.txt")), "2") << what_happened(pane);
    const std::string screen = pane.capture();
    EXPECT_NE(screen.find("MOONQUILL ISSUE #3"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Error Initializing the Sound System."), std::string::npos) << screen;
    EXPECT_EQ(file("after.txt"), file("before.txt"));
}

TEST_F(LiveFault, AnAudioDeviceThatGoesAwayLeavesTheMagazineRunning) {
    // SDL's disk driver gives the device up at its first failed write.
    Pane pane(dir.path(), zine_command("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full"));
    ASSERT_TRUE(main_menu_shown(pane));
    pane.keys("Enter");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Foreword") != std::string::npos; }, 20));
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return pane.capture().find("Foreword") == std::string::npos; }, 20));
    ASSERT_TRUE(main_menu_shown(pane));
    pane.keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 20)) << what_happened(pane);
    EXPECT_EQ(live::rtrim(file("rc.txt")), "0") << what_happened(pane);
    EXPECT_EQ(file("after.txt"), file("before.txt"));
    EXPECT_NE(pane.capture().find("We hope you enjoyed reading MoonQuill issue #3."), std::string::npos);
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 1, 2}));
}

class LiveWindowFault : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = live::window_test_impossible(); !why.empty()) GTEST_SKIP() << why;
        copy_magazine_files(dir.path());
        ScratchDir::write("mq-03.cfg", {4, 1, 2});  // fading on
    }
    // The magazine in a window; the guard ends it however the test ends.
    void start() {
        program = start_program({ZINE_BIN, "--window"}, dir.path(), dir.path() + "/out.txt", dir.path() + "/err.txt");
    }
    bool ended_within(double seconds) {
        return live::wait_for([&] { return program.ended(); }, seconds);
    }
    std::string what_happened() { return live::what_happened(program, dir.path() + "/err.txt"); }

    // Starts the magazine and takes screenshots until one shows the main
    // menu faded in, as a headless run shows it (rows 1-22; the marquee row
    // may be at another step); the window's id goes to `window`.
    void start_and_wait_for_the_menu(std::string& window) {
        PngPicture menu;
        {
            ScratchDir other;
            copy_magazine_files(other.path());
            ScratchDir::write("mq-03.cfg", {4, 1, 2});
            run_headless(ZINE_BIN, other.path(), "wait:3000 snap", {"--png", "shots"});
            ASSERT_TRUE(read_png(other.path() + "/shots/0001.png", menu));
        }
        start();
        ASSERT_TRUE(live::find_window("MoonQuill issue #3", window))
            << live::why_no_window(program, dir.path() + "/err.txt", window);
        const std::size_t upper = std::size_t(22 * 16) * 720;
        int shots = 0;
        ASSERT_TRUE(live::wait_for(
            [&] {
                std::system("xdotool key ctrl+F5");
                char name[32];
                std::snprintf(name, sizeof name, "/zine-%04d.png", ++shots);
                PngPicture shot;
                return live::wait_for([&] { return read_png(dir.path() + name, shot); }) &&
                       shot.pixels.size() == menu.pixels.size() &&
                       std::equal(shot.pixels.begin(), shot.pixels.begin() + long(upper), menu.pixels.begin());
            },
            40))
            << "no screenshot showed the main menu; " << what_happened();
    }

    ScratchDir dir;
    RunningProgram program;
};

TEST_F(LiveWindowFault, WindowClosedMidFadeIsASafeStop) {
    std::string window;
    start_and_wait_for_the_menu(window);
    if (HasFatalFailure()) return;
    std::system("xdotool key Return");
    // Fades take about 0.9 s each way: the close meets the fade out.
    live::wait_for([] { return false; }, 0.3);
    std::system((quoted(WM_CLOSE_BIN) + " " + window).c_str());
    ASSERT_TRUE(ended_within(20)) << what_happened();
    EXPECT_EQ(program.exit_code(), 255) << what_happened();
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 1, 2}));
}

// A stop while the window is being opened (SDL connects to the display,
// makes the window and its renderer: a good part of a second) waits for the
// first wait of the program and ends in the safe stop, not by the signal's
// default action. The signal goes out once the program holds a connection
// to the display.
TEST_F(LiveWindowFault, AStopWhileTheWindowOpensIsASafeStop) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        start();
        const std::string fds = "/proc/" + std::to_string(program.pid) + "/fd";
        auto has_socket = [&] {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
                std::error_code link_ec;
                if (std::filesystem::read_symlink(e.path(), link_ec).string().rfind("socket:", 0) == 0) return true;
            }
            return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!has_socket() && !program.ended() && std::chrono::steady_clock::now() < until) {
        }
        ASSERT_TRUE(has_socket()) << "the program never connected to the display";
        kill(program.pid, sig);
        ASSERT_TRUE(ended_within(20)) << what_happened();
        EXPECT_EQ(program.exit_code(), 255) << what_happened();
    }
}
}  // namespace

// SIGTERM while the magazine waits for a key on its main menu (no sound
// card: nothing wakes the wait but input) ends in the safe stop; the wait
// sleeps on the stop signals too, so the stop is not kept waiting for the
// wait's end (stop latency: benchmarks/frontend/stop_latency.cpp).
TEST_F(LiveWindowFault, AStopSignalAtTheKeyWaitIsASafeStop) {
    std::string window;
    start_and_wait_for_the_menu(window);
    if (HasFatalFailure()) return;
    live::wait_for([] { return false; }, 1.5);  // the marquee has stopped
    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    ASSERT_TRUE(ended_within(20)) << what_happened();
    EXPECT_EQ(program.exit_code(), 255) << what_happened();
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 1, 2}));
}
