// SIGINT and SIGTERM in every state of both programs: the real binaries run
// headless on real time, a key script takes them to the state and holds
// them there, and the signal arrives. Each run ends with the safe stop
// (exit code 255), the settings file keeps the choices it had (only the run
// count of the start is written), "SOUND.CFG" stays as it was, and the last
// screen shows the state the stop met.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/faults/fault_run.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
using faults::Bytes;

const Bytes sound_blaster_16 = {4, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC};

struct StateCase {
    const char* state;
    const char* binary;
    Bytes settings;       // fading on where a fade is wanted
    const char* keys;     // reaches the state, takes a snapshot there and holds it
    int signal_after_ms;  // after the snapshot is written
    const char* shown;    // text that the last screen shows somewhere
};

// The snapshot marks the moment the state is reached, however slowly the
// program starts (a sanitizer build on a busy machine takes its time).
const StateCase states[] = {
    {"main menu", ZINE_BIN, {4, 0, 0}, "snap wait:600000", 100, "The Competition"},
    // Leaving the sub-menu draws the main screen again, whose marquee then
    // slides for about half a second.
    {"marquee", ZINE_BIN, {4, 0, 0}, "Enter snap Esc wait:600000", 150, "You have run Moonquill"},
    {"sub-menu", ZINE_BIN, {4, 0, 0}, "Enter snap wait:600000", 100, "Foreword"},
    {"article viewer",
     ZINE_BIN,
     {4, 0, 0},
     "Enter Enter wait:300 snap wait:600000",
     100,
     "welcome to MoonQuill issue #3"},
    {"viewer scrolling", ZINE_BIN, {4, 0, 0}, "Enter Enter wait:300 Down Down Down snap wait:600000", 200, nullptr},
    // Fades take about 0.9 s each way: the stop meets the fade out.
    {"fade", ZINE_BIN, {4, 1, 0}, "snap Enter wait:600000", 300, nullptr},
    {"competition",
     ZINE_BIN,
     {4, 0, 0},
     "Down Down Down Down Down Down Enter snap wait:600000",
     100,
     "Type in lowercase only."},
    {"font menu", ZINE_BIN, {4, 0, 3}, "End Enter Enter snap wait:600000", 100, "Broadway"},
    {"setup main list", SETUP_BIN, {}, "snap wait:600000", 100, "Select Hardware"},
    {"setup card list", SETUP_BIN, {}, "Enter snap wait:600000", 100, "Gravis Ultrasound"},
};

class SignalStop : public ::testing::TestWithParam<StateCase> {};

// The key scripts above hold their state with a closing wait, which must
// hold the program, or the signal would meet one that has already stopped.
TEST(SignalStopScript, AClosingWaitHoldsTheProgram) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    ScenarioRun r = run_headless(ZINE_BIN, dir.path(), "snap wait:5000");
    ASSERT_EQ(r.snapshots.size(), 2u) << r.err;
    EXPECT_GE(r.last()["t_ms"].get<int>() - r.snapshots[0]["t_ms"].get<int>(), 5000);
    EXPECT_EQ(r.last()["exit"], 255);
}

bool screen_shows(const nlohmann::json& snap, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (ScenarioRun::row(snap, r).find(text) != std::string::npos) return true;
    return false;
}

TEST_P(SignalStop, EndsWithTheSafeStopAndChangesNoChoice) {
    const StateCase& c = GetParam();
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        ScratchDir dir;
        copy_magazine_files(dir.path());
        ScratchDir::write("SOUND.CFG", sound_blaster_16);
        if (!c.settings.empty()) ScratchDir::write("mq-03.cfg", c.settings);
        auto before = faults::files_of(dir.path());

        faults::Running run = faults::start_headless(c.binary, dir.path(), c.keys, {"--realtime"});
        ASSERT_TRUE(faults::wait_for_snapshots(run, 1, 60));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.signal_after_ms));
        ASSERT_EQ(kill(run.pid, sig), 0);
        ScenarioRun r = faults::finish(run, 20);

        EXPECT_EQ(r.exit_code, 255) << r.out << r.err;
        ASSERT_FALSE(r.snapshots.empty());
        EXPECT_EQ(r.last()["exit"], 255);
        if (c.shown) {
            EXPECT_TRUE(screen_shows(r.last(), c.shown)) << r.last()["rows"].dump(1);
        }
        EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;

        auto after = faults::files_of(dir.path());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(after[i].first);
            if (after[i].first == "mq-03.cfg" && c.binary == std::string(ZINE_BIN)) {
                Bytes expected = before[i].second;
                expected[0] = std::uint8_t(expected[0] + 1);  // counted at the start, nothing written at the stop
                EXPECT_EQ(after[i].second, expected);
            } else {
                EXPECT_EQ(after[i], before[i]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, SignalStop, ::testing::ValuesIn(states), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.state; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The fade's stop shows a palette on its way, not the screen's own.
TEST(SignalStopMidFade, ThePaletteIsCaughtBetweenItsEnds) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    ScratchDir::write("mq-03.cfg", {4, 1, 0});
    ScenarioRun settled = run_headless(ZINE_BIN, dir.path(), "wait:3000 snap Esc");
    ASSERT_FALSE(settled.snapshots.empty());
    faults::Running run = faults::start_headless(ZINE_BIN, dir.path(), "snap Enter wait:600000", {"--realtime"});
    ASSERT_TRUE(faults::wait_for_snapshots(run, 1, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(run.pid, SIGINT), 0);
    ScenarioRun r = faults::finish(run, 20);
    EXPECT_EQ(r.exit_code, 255);
    ASSERT_FALSE(r.snapshots.empty());
    EXPECT_NE(r.last()["dac"], settled.snapshots.front()["dac"]) << "the stop met the fade";
}
}  // namespace

// A test that gives up on a program (a failed assertion between its start
// and its end) leaves nothing running: the guard ends the program's whole
// process group as it goes out of scope.
TEST(ProgramGuard, AProgramATestLeavesIsEndedWithItsGroup) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    pid_t pid = -1;
    {
        faults::Running run = faults::start_headless(ZINE_BIN, dir.path(), "snap wait:600000", {"--realtime"});
        pid = run.pid;
        ASSERT_TRUE(faults::wait_for_snapshots(run, 1, 60));
    }
    EXPECT_EQ(kill(pid, 0), -1) << "the program still runs";
    EXPECT_EQ(kill(-pid, 0), -1) << "its process group still runs";
}

// The signal tests hold wherever the suite runs: a program a test starts
// gets the stop signals at their defaults even when the test was started
// with them ignored (from a script's background job, under nohup), or the
// program, which keeps an ignored signal ignored, would never stop.
TEST(ProgramGuard, AProgramStartsWithTheStopSignalsAtTheirDefaults) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    struct sigaction ignore {
    }, old_int{}, old_hup{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGHUP, &ignore, &old_hup);
    faults::Running run = faults::start_headless(ZINE_BIN, dir.path(), "snap wait:600000", {"--realtime"});
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    ASSERT_TRUE(faults::wait_for_snapshots(run, 1, 60));
    ASSERT_EQ(kill(run.pid, SIGINT), 0);
    ScenarioRun r = faults::finish(run, 20);
    EXPECT_EQ(r.exit_code, 255) << "SIGINT did not stop the program: " << r.err;
}

// The terminal frontend turns the terminal raw before the program's first
// wait: a SIGTERM sent the moment echo goes off is a safe stop all the same,
// and the terminal gets its settings back. The magazine runs on a
// pseudo-terminal of its own, watched from here.
TEST(SignalStopEarly, ATerminalJustTurnedRawIsGivenBack) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    const winsize size{30, 100, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);

    // The terminal's output is full before the program starts: the frontend
    // turns it raw and then waits to write its first bytes, so the signal
    // meets it there, however fast the machine.
    const int filler = open(slave_name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    // The terminal moves what it was given on in the background: fill it
    // again until it takes nothing more.
    const std::string full(4096, 'x');
    for (bool took = true; took;) {
        took = false;
        while (write(filler, full.data(), full.size()) > 0) took = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(filler);
    const std::string err_path = dir.path() + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // a session of its own, the pseudo-terminal its terminal
        give_default_signals();
        int tty = open(slave_name.c_str(), O_RDWR);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (tty < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(err, 2);
        execl(ZINE_BIN, ZINE_BIN, "--terminal", static_cast<char*>(nullptr));
        _exit(127);
    }
    RunningProgram run(pid, dir.path());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    termios now{};
    while (tcgetattr(slave, &now) == 0 && (now.c_lflag & ECHO) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool raw = !(now.c_lflag & ECHO);
    if (raw) kill(pid, SIGTERM);
    // Whatever the program draws is read away, so that it never waits on a
    // full terminal.
    std::atomic<bool> draining{true};
    std::thread drain([&] {
        char buf[4096];
        while (draining) {
            pollfd in{master, POLLIN, 0};
            if (poll(&in, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0) break;
        }
    });
    const auto stop_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!run.ended() && std::chrono::steady_clock::now() < stop_until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    run.end();
    draining = false;
    drain.join();
    termios after{};
    tcgetattr(slave, &after);
    close(slave);
    close(master);

    ASSERT_TRUE(raw) << "the terminal never turned raw";
    EXPECT_EQ(run.exit_code(), 255);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "echo and line editing are not back";
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// Searching the article library for a marker it lacks reads to its end,
// however large it is; a stop request ends the search all the same, through
// the safe stop. The library here is 8 GiB of nothing (a sparse file).
TEST(SignalStopInTheSearch, AStopEndsTheSearchOfAHugeLibrary) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    ScratchDir::write("mq-03.cfg", {4, 0, 0});
    std::filesystem::resize_file("mq-03.004", 0);
    std::filesystem::resize_file("mq-03.004", std::uintmax_t(8) << 30);
    faults::Running run = faults::start_headless(ZINE_BIN, dir.path(), "Enter Enter wait:600000", {"--realtime"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (faults::read_position(run.pid, "mq-03.004") < (1u << 20) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(faults::read_position(run.pid, "mq-03.004"), 1u << 20) << "the search never got under way";
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    ScenarioRun r = faults::finish(run, 10);
    EXPECT_EQ(r.exit_code, 255) << r.out << r.err;
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 0, 0}));
}

// The first tune claims a RIFF size that never comes out at 0 and is 4 GiB
// of nothing (a sparse file): its load reads on to the file's end, which
// takes a while, and a stop request ends it all the same, through the safe
// stop, before the settings file is touched.
TEST(SignalStopInTheTuneLoad, AStopEndsTheLoadOfAHugeTune) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    ScratchDir::write("mq-03.cfg", {4, 0, 0});
    ScratchDir::write("SOUND.CFG", sound_blaster_16);
    ScratchDir::write("mq-03.001", {'R', 'I', 'F', 'F', 0xFB, 0xFF, 0xFF, 0xFF, 'D', 'S', 'M', 'F'});
    std::filesystem::resize_file("mq-03.001", std::uintmax_t(4) << 30);
    faults::Running run = faults::start_headless(ZINE_BIN, dir.path(), "wait:600000", {"--realtime"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (faults::read_position(run.pid, "mq-03.001") < (1u << 20) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(faults::read_position(run.pid, "mq-03.001"), 1u << 20) << "the load never got under way";
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    ScenarioRun r = faults::finish(run, 10);
    EXPECT_EQ(r.exit_code, 255) << r.out << r.err;
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{4, 0, 0}));
}

// A signal the program was started with ignored stays ignored, as shells and
// daemons expect: nohup ignores SIGHUP, a script's background job SIGINT.
// SIGTERM, which was not ignored, still ends it through the safe stop.
TEST(SignalIgnoredAtTheStart, StaysIgnored) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    ScratchDir::write("mq-03.cfg", {4, 0, 0});
    const std::string zine = std::string(ZINE_BIN) + " --headless --realtime --keys 'snap wait:600000' --transcript " +
                             dir.path() + "/.transcript.jsonl";
    faults::Running run = start_program({"/bin/sh", "-c", "trap '' HUP INT; exec " + zine}, dir.path(),
                                        dir.path() + "/.stdout", dir.path() + "/.stderr");
    ASSERT_TRUE(faults::wait_for_snapshots(run, 1, 60));
    ASSERT_EQ(kill(run.pid, SIGHUP), 0);
    ASSERT_EQ(kill(run.pid, SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(run.ended()) << "an ignored signal stopped the program";
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    ScenarioRun r = faults::finish(run, 20);
    EXPECT_EQ(r.exit_code, 255) << r.out << r.err;
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 0, 0}));
}
