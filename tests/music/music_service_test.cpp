// The music service as the magazine uses it, heard through the output on
// machine time: start-up messages, tune switches, silence, volume, shutdown
// and the safe stop.
#include "zine/music/music_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>

#include "console/memory.h"
#include "soundkit/kit_driver.h"
#include "tests/music/music_fixture.h"
#include "tests/music/test_modules.h"
#include "zine/music/module_loader.h"

using namespace test_modules;

namespace {
// Each test sets up SOUND.CFG and tune files in the scratch directory, drives the service through
// its public calls, then judges it by the text row, the timer, the kit's state and the recorded
// frames. Machine time moves on only as the code under test or run_ms lets it pass, so positions
// in the recording can be computed from now_ms().
class MusicServiceTest : public MusicTest {
protected:
    MusicServiceTest() {
        // The tests expect a refused allocation to come back as a message on the screen, so the
        // policy is set before any music call. Messages appear at the cursor, which is why row 2
        // is the one read after a start.
        set_memory_policy_report(con);
        move_cursor(con, 1, 2);
    }
    void run_ms(double ms) { m.wait_ns(std::uint64_t(ms * 1e6)); }
    // Trailing blanks are cut. On an empty row find_last_not_of gives npos, and npos + 1 wraps to
    // 0, so the result is "" and can be compared directly.
    std::string row(int y) const {
        std::string s = row_text(y);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Three tunes that differ: rising phrases at speeds 1, 2 and 3.
    void write_tunes() {
        write_file("mq-03.001", bytes_of(square_song(2, 1)));
        write_file("mq-03.003", bytes_of(square_song(2, 2)));
        write_file("mq-03.005", bytes_of(square_song(2, 3)));
    }
};
}  // namespace

TEST_F(MusicServiceTest, MissingOrShortConfigurationRunsWithoutMusic) {
    struct Case {
        const char* name;
        std::size_t bytes;  // 0: no file
        const char* message;
    } cases[] = {
        {"no file", 0, "Please run SETUP.EXE to configure."},
        {"seven bytes", 7, "Please run SETUP.EXE to configure."},
        {"nine bytes", 9, ""},
        {"eight bytes", 8, ""},
    };
    write_tunes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("SOUND.CFG");
        if (c.bytes) {
            std::vector<std::uint8_t> bytes = {4, 0x5A, 0x20, 0x02, 7, 1, 0x44, 0xAC, 0x99};
            // Cuts the nine bytes down to the case's size: 8 drops only the trailing 0x99, 7 also
            // loses the last byte of the settings proper.
            bytes.resize(c.bytes);
            ScratchDir::write("SOUND.CFG", bytes);
        }
        // Wipes the line left by the previous pass; otherwise the cases that expect no message
        // would still read the earlier one.
        move_cursor(con, 1, 2);
        clear_to_line_end(con);
        music_start(con, music);
        EXPECT_EQ(row(2), c.message);
        EXPECT_EQ(timer_installed(music.timer), c.bytes >= 8);
        if (c.bytes >= 8) {
            EXPECT_EQ(music.kit.type, 4);  // the ninth byte is not read
        }
        music_shutdown(con, music);
    }
}

TEST_F(MusicServiceTest, ChoosingATuneWithoutConfigurationSaysSoAgainOnRow24) {
    write_tunes();
    move_cursor(con, 1, 24);  // where the music screen leaves the cursor
    music_select_tune(con, music, "mq-03.005", "Sky (c) Unknown");
    EXPECT_EQ(row(24), "Please run SETUP.EXE to configure.");
    // The choice is recorded even though nothing could be started.
    EXPECT_EQ(music.current_tune_title, "Sky (c) Unknown");
    EXPECT_EQ(music.current_tune_file, "mq-03.005");
    EXPECT_FALSE(timer_installed(music.timer));
}

TEST_F(MusicServiceTest, NoCardOrAnUnknownCardPlaysSilentlyWithoutAMessage) {
    write_tunes();
    for (int type : {0, 6}) {
        SCOPED_TRACE(type);
        write_config(type);
        music_start(con, music);
        EXPECT_EQ(row(2), "");
        EXPECT_TRUE(timer_installed(music.timer));
        EXPECT_TRUE(music.kit.playing);
        double start = now_ms();
        std::uint64_t polls = music.kit.polls;
        run_ms(500);
        EXPECT_EQ(rms(start, now_ms()), 0);
        // 500 ms at 70 polls a second is 35; one fewer is allowed because the interval need not
        // begin on a tick.
        EXPECT_GE(music.kit.polls - polls, 34u);  // 70 a second
        music_shutdown(con, music);
        EXPECT_FALSE(timer_installed(music.timer));
    }
}

TEST_F(MusicServiceTest, EachFailureWritesItsLineAndClosesTheKit) {
    write_tunes();
    struct Case {
        const char* name;
        int card_type;
        std::function<void(Console&)> arrange;
        const char* message;
    };
    // Declared ahead of the table because the "no memory" entry captures it by reference and fills
    // it while the loop runs.
    void* ballast = nullptr;
    Case cases[] = {
        {"card does not answer", 4,
         [](Console&) {
             ScratchDir::write("SOUND.CFG", {4, 0, 0x00, 0x03, 7, 1, 0x44, 0xAC});
         },
         "Error Initializing the Sound System."},
        {"no audio device", 4, [](Console& c) { c.audio = nullptr; }, "Error Initializing the Sound System."},
        {"no memory", 4, [&](Console& c) { ballast = c.machine.heap.allocate(c.machine.heap.free_bytes() - 64); },
         "Not enough system memory."},
        {"no card memory", 5,
         [](Console&) {
             std::vector<Bytes> chunks = {song_chunk()};
             // Eighteen samples need 1,080,000 bytes, more than the 1,048,576 of a 1 MiB card;
             // seventeen, at 1,020,000, would still fit.
             for (int i = 0; i < 18; ++i) chunks.push_back(instrument_chunk(60000));
             write_file("mq-03.001", riff(chunks));
         },
         "Not enough card memory."},
        {"missing tune", 4, [](Console&) { std::remove("mq-03.001"); }, "File not found."},
        {"not a module", 4, [](Console&) { write_file("mq-03.001", Bytes(100, 'x')); }, "Invalid file format."},
        {"damaged", 4,
         [](Console&) {
             // The file ends inside the RIFF head, so it counts as cut short rather than as a
             // wrong format, unlike the hundred x's above.
             write_file("mq-03.001", Bytes{'R', 'I', 'F', 'F'});
         },
         "File damaged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Heap, screen and open files start anew for each case, but music is shared by them all. A
        // failed start must therefore leave nothing in it that refers to this machine, which is
        // gone at the end of the pass.
        Machine fresh;
        Console fresh_con(fresh, &output);
        console_init(fresh_con);
        set_memory_policy_report(fresh_con);  // as the magazine's start-up does
        fresh.audio = &output;
        write_tunes();
        write_config(c.card_type);
        // Runs after the good tunes and settings are written, so a case can remove or overwrite
        // just the piece it wants to break.
        c.arrange(fresh_con);
        move_cursor(fresh_con, 1, 24);
        music_start(fresh_con, music);
        std::string line;
        // Read by hand because row() cannot be pointed at another machine. A cell takes two bytes
        // with the character first, so row 24 starts at byte 23 * 80 * 2 = 3680.
        for (int x = 1; x <= 80; ++x) line += char(fresh.text.bytes[std::size_t((23 * 80 + x - 1) * 2)]);
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), c.message);
        EXPECT_FALSE(music.kit.initialised);
        EXPECT_FALSE(timer_installed(music.timer));
        EXPECT_EQ(fresh.files.open_count(), 0);
        if (ballast) fresh.heap.release(ballast);
        // Reset so that a later pass does not release a block belonging to an earlier machine's
        // heap.
        ballast = nullptr;
    }
}

TEST_F(MusicServiceTest, TheStartTuneIsHeardAtOnce) {
    write_tunes();
    write_config(4);
    // Gives the recording a stretch before the start, which must be silent.
    run_ms(250);
    double started = now_ms();
    music_start(con, music);
    EXPECT_EQ(row(2), "");
    run_ms(1000);
    EXPECT_EQ(rms(0, started), 0);
    // The first tick comes within 1/70 s, and the first note is on row 0.
    std::size_t first = frame_at_ms(started);
    while (first < frames.size() && frames[first].left == 0) ++first;
    // Had nothing sounded, first would have stopped at the end of the recording, about 1000 ms
    // after the start, and both limits below would fail.
    double heard_after_ms = (double(first) * 1000 / AudioOutput::rate) - started;
    EXPECT_LT(heard_after_ms, 100);
    EXPECT_LT(heard_after_ms, 1000.0 / 70 + 1);
    EXPECT_GT(rms(started + 100, started + 1000), 1000);
}

TEST_F(MusicServiceTest, SilenceKeepsTheKitPolledButQuiet) {
    write_tunes();
    write_config(4);
    music_start(con, music);
    run_ms(500);
    music_silence(music);
    EXPECT_EQ(music.current_tune_title, "Silence (z) sshh");
    // Silence replaces the title only; the file name stays that of the last tune.
    EXPECT_EQ(music.current_tune_file, "mq-03.001");
    std::uint64_t polls = music.kit.polls;
    double silent = now_ms();
    music_set_volume(music, 255);  // a volume entry brings nothing back
    run_ms(1000);
    EXPECT_EQ(rms(silent, now_ms()), 0);
    EXPECT_TRUE(timer_installed(music.timer));
    EXPECT_GE(music.kit.polls - polls, 69u);
}

TEST_F(MusicServiceTest, ANewTunePlaysAtFullVolumeAndAChosenTuneStartsOver) {
    write_tunes();
    write_config(4);
    music_start(con, music);
    run_ms(1500);
    double loud = rms(500, 1500);
    music_set_volume(music, 30);
    double quiet_from = now_ms();
    run_ms(1000);
    double quiet = rms(quiet_from, quiet_from + 1000);
    // The expected ratio is 30 / 255, about 0.118, so level follows volume linearly.
    EXPECT_NEAR(quiet / loud, 30.0 / 255, 0.02);

    // "After The War": 6 ms of machine time pass before it starts.
    double before = now_ms();
    music_select_tune(con, music, "mq-03.003", "After The War  (c) Tamblin");
    EXPECT_NEAR(now_ms() - before, 6, 0.01);
    EXPECT_EQ(music.current_tune_title, "After The War  (c) Tamblin");
    double second = now_ms();
    run_ms(3000);
    EXPECT_EQ(music.kit.volume, 255);

    // The same tune chosen again plays exactly as it did from its start.
    music_select_tune(con, music, "mq-03.003", "After The War  (c) Tamblin");
    // Taken after the call returns, as second was, so both windows begin at the same point of the
    // tune.
    double third = now_ms();
    run_ms(3000);
    auto window = [&](double from) {
        // Copies 2500 ms of frames. The 3000 ms run after each choice keeps the end of the window
        // inside the recording.
        return std::vector<StereoFrame>(frames.begin() + std::ptrdiff_t(frame_at_ms(from)),
                                        frames.begin() + std::ptrdiff_t(frame_at_ms(from + 2500)));
    };
    std::vector<StereoFrame> a = window(second), b = window(third);
    EXPECT_TRUE(a == b);
    EXPECT_GT(rms(third + 100, third + 2500), 1000);
    // The level after the switch is the full one, not the low one chosen before.
    double full = rms(second + 500, second + 2500);
    // Full against 30 should give about 8.5; a volume carried over from the last tune would give
    // about 1.
    EXPECT_GT(full / quiet, 5);

    // Underwater goes on at once.
    before = now_ms();
    music_select_tune(con, music, "mq-03.001", "Underwater (c) Ostervanne");
    EXPECT_EQ(now_ms(), before);
    std::cout << "RMS full " << loud << ", at volume 30 " << quiet << " (ratio " << quiet / loud << "), next tune "
              << full << "\n";
}

TEST_F(MusicServiceTest, ShutdownAndSafeStopFromEveryState) {
    fix_clock(1997, 8, 4, 21, 0, 0);

    // Never started (no configuration): the clock is still set.
    music_start(con, music);
    music_safe_stop(&music);  // nothing installed: nothing to do
    music_shutdown(con, music);
    EXPECT_EQ(m.dos_clock.month, 8);
    EXPECT_EQ(m.dos_clock.day, 4);

    write_tunes();
    write_config(4);
    music_start(con, music);
    music_silence(music);
    music_shutdown(con, music);
    EXPECT_FALSE(timer_installed(music.timer));
    EXPECT_FALSE(music.kit.initialised);
    EXPECT_EQ(m.vectors.vector8.routine, &Machine::bios_timer_handler);

    // Choosing a tune after a shutdown opens the kit and installs the timer again, which gives the
    // safe stop something to undo.
    music_select_tune(con, music, "mq-03.005", "Sky (c) Unknown");
    EXPECT_TRUE(timer_installed(music.timer));
    music_safe_stop(&music);
    EXPECT_FALSE(timer_installed(music.timer));
    EXPECT_FALSE(music.kit.initialised);
    // 65536 is the timer chip's full count, the usual PC rate of about 18.2 ticks a second.
    EXPECT_EQ(m.pit.count(), 65536u);
}

TEST_F(MusicServiceTest, TheModuleFromElsewherePlays) {
    std::ifstream in(CORPUS_DIR "/libgamemusic_standard.dsm", std::ios::binary);
    if (!in) GTEST_SKIP() << "no module from elsewhere at " CORPUS_DIR;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Pins the exact file, so a different one under the same name fails here and not in the sound
    // check.
    ASSERT_EQ(bytes.size(), 385u);
    write_file("mq-03.001", bytes);
    write_config(4);
    music_start(con, music);
    EXPECT_EQ(row(2), "");
    run_ms(3000);
    EXPECT_GT(rms(100, 3000), 1000);
}
