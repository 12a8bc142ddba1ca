// The window frontend for real, on the X display the test runs under
// (xvfb-run): keys typed with xdotool arrive as the BIOS gives them, Ctrl+F5
// saves exactly the scan-out of that moment without overwriting earlier
// shots, Alt+F5 saves what is on the screen, the wheel is Up and Down, F1's
// key overlay is on the screen but never in the adapter's picture, and the
// magazine shows its main screen, a bell in an article sounds whole on the
// audio device while music plays. Skipped without a display or xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/frontend/png_reader.h"
#include "tests/frontend/reference_scaling.h"
#include "tests/support/live_support.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
using live::quoted;

class WindowLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = live::window_test_impossible(); !why.empty()) GTEST_SKIP() << why;
        // What the runs remember for the next stays in the test's own folder.
        setenv("XDG_STATE_HOME", (dir.path() + "/state").c_str(), 1);
    }

    // Starts the program in the scratch directory, its output to out.txt and err.txt.
    // The guard ends it (and its process group) however the test ends.
    void start(const std::vector<std::string>& argv) {
        program_ = start_program(argv, dir.path(), path("out.txt"), path("err.txt"));
    }
    // Finds the window by its title and gives it the keyboard.
    bool find_window(const std::string& title) { return live::find_window(title, window_); }
    std::string why_no_window() { return live::why_no_window(program_, path("err.txt"), window_); }
    std::string what_happened() { return live::what_happened(program_, path("err.txt")); }
    void keys(const std::string& names) { std::system(("xdotool key --delay 40 " + names).c_str()); }

    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    bool ended() { return program_.ended(); }
    int exit_code() const { return program_.exit_code(); }
    // A picture once it has been written completely.
    bool picture(const std::string& name, PngPicture& out) const { return read_png(path(name), out); }

    using Reference = std::vector<std::uint32_t> (*)(const std::vector<std::uint32_t>&, int, int);
    // Ctrl+F5 or Alt+F5, and the picture it saved.
    PngPicture shot(bool window) {
        const int n = window ? ++window_shots_ : ++adapter_shots_;
        char name[40];
        std::snprintf(name, sizeof name, window ? "zine-window-%04d.png" : "zine-%04d.png", n);
        keys(window ? "alt+F5" : "ctrl+F5");
        PngPicture p;
        live::wait_for([&] { return picture(name, p); });
        return p;
    }
    // Lets the article glide down for a moment and stop, then the window
    // and the picture once the picture stands still.
    void glide_and_shoot(PngPicture& adapter, PngPicture& window) {
        const PngPicture before = shot(false);
        keys("Down");
        std::system("sleep 0.5");
        keys("Return");
        live::wait_for([&] {
            adapter = shot(false);
            window = shot(true);
            return adapter.pixels == shot(false).pixels;
        });
        EXPECT_FALSE(adapter.pixels == before.pixels) << "the article did not glide";
    }

    void expect_scaled_as(const char* scaling, Reference reference) {
        copy_magazine_files(dir.path());
        std::remove(path("SOUND.CFG").c_str());
        if (scaling) setenv("ZINE_WINDOW_SCALING", scaling, 1);
        start({ZINE_BIN, "--window"});
        unsetenv("ZINE_WINDOW_SCALING");
        ASSERT_TRUE(find_window("MoonQuill issue #3")) << why_no_window();
        std::system("sleep 2.5");  // start-up and the fade-in
        keys("Down Return");       // the library
        std::system("sleep 1.5");
        keys("Down Down Down Return");  // an article of many lines
        std::system("sleep 1.5");
        for (const auto& [w, h] : {std::pair{1440, 1080}, std::pair{1296, 972}}) {
            if (w != 1440) {
                std::system(
                    ("xdotool windowsize " + window_ + " " + std::to_string(w) + " " + std::to_string(h)).c_str());
                std::system("sleep 0.5");
            }
            PngPicture adapter, window;
            glide_and_shoot(adapter, window);
            ASSERT_EQ(adapter.width, 720);
            ASSERT_EQ(window.width, w);
            ASSERT_EQ(window.height, h);
            const std::vector<std::uint32_t> expected = reference(adapter.pixels, w, h);
            std::size_t differ = 0, first = 0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (window.pixels[i] != expected[i] && differ++ == 0) first = i;
            EXPECT_EQ(differ, 0u) << (scaling ? scaling : "default") << " scaling at " << w << "x" << h
                                  << ": the first of them at " << first % std::size_t(w) << ","
                                  << first / std::size_t(w);
        }
        keys("ctrl+c");
        ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15)) << live::read_text(path("err.txt"));
    }

    ScratchDir dir;
    RunningProgram program_;
    std::string window_;
    int adapter_shots_ = 0, window_shots_ = 0;
};

TEST_F(WindowLive, KeysArriveAsTheBiosGivesThemAndScreenshotsAreTheScanOut) {
    start({PROBE_BIN, "--window"});
    ASSERT_TRUE(find_window("frontend_probe")) << why_no_window();
    keys("Up Down Home End Prior Next Insert Delete Escape shift+Tab ctrl+Home a A");
    ASSERT_TRUE(live::wait_for([&] { return live::lines_of(live::read_text(path("keys.txt"))).size() >= 13; }));
    EXPECT_EQ(live::lines_of(live::read_text(path("keys.txt"))),
              (std::vector<std::string>{"4800", "5000", "4700", "4f00", "4900", "5100", "5200", "5300", "1b", "f00",
                                        "7700", "61", "41"}));

    keys("ctrl+F5 ctrl+F5 alt+F5");
    PngPicture first, second, window;
    ASSERT_TRUE(live::wait_for([&] {
        return picture("frontend_probe-0001.png", first) && picture("frontend_probe-0002.png", second) &&
               picture("frontend_probe-window-0001.png", window);
    }));
    keys("q");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << what_happened();
    EXPECT_EQ(exit_code(), 0) << what_happened();
    // Each picture said where it went.
    EXPECT_NE(live::read_text(path("err.txt")).find("saved " + path("frontend_probe-0002.png")), std::string::npos)
        << live::read_text(path("err.txt"));

    // The same screen, scanned out headless.
    PngPicture scanned;
    {
        ScratchDir other;
        ASSERT_EQ(std::system((quoted(PROBE_BIN) + " --headless --keys 'snap \"q\"' --png shots > /dev/null").c_str()),
                  0);
        ASSERT_TRUE(read_png(other.path() + "/shots/0001.png", scanned));
    }
    ASSERT_EQ(first.width, 720);
    ASSERT_EQ(first.height, 400);
    EXPECT_TRUE(first.pixels == scanned.pixels) << "Ctrl+F5 differs from the scan-out";
    EXPECT_TRUE(second.pixels == first.pixels);

    // On a 1600x1200 screen the first window is 1440x1080: the picture at
    // 4:3, twice across and 2.7 times down. The orange of the first row
    // fills its cells there.
    EXPECT_EQ(window.width, 1440);
    EXPECT_EQ(window.height, 1080);
    if (window.width == 1440 && window.height == 1080) {
        EXPECT_EQ(window.pixels[std::size_t(20) * 1440 + 278], 0xFF8100u);  // the blank after "probe:"
        EXPECT_EQ(window.pixels[std::size_t(1000) * 1440 + 700], 0u);
    }
}

TEST_F(WindowLive, WheelIsUpAndDownAndTheKeyOverlayStaysOutOfTheAdapter) {
    start({PROBE_BIN, "--window"});
    ASSERT_TRUE(find_window("frontend_probe")) << why_no_window();
    std::system(("xdotool mousemove --window " + window_ + " 200 200 click 4 click 5").c_str());
    ASSERT_TRUE(live::wait_for([&] { return live::lines_of(live::read_text(path("keys.txt"))).size() >= 2; }));

    // F1 shows the overlay: in the window, not in the adapter's picture.
    keys("F1");
    std::system("sleep 0.3");
    keys("ctrl+F5 alt+F5");
    PngPicture adapter, window;
    ASSERT_TRUE(live::wait_for([&] {
        return picture("frontend_probe-0001.png", adapter) && picture("frontend_probe-window-0001.png", window);
    }));
    // A key hides it and goes no further; the next one reaches the program.
    keys("a b");
    ASSERT_TRUE(live::wait_for([&] { return live::lines_of(live::read_text(path("keys.txt"))).size() >= 3; }));
    keys("q");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << what_happened();
    EXPECT_EQ(live::lines_of(live::read_text(path("keys.txt"))),
              (std::vector<std::string>{"4800", "5000", "62", "71"}));

    PngPicture scanned;
    {
        ScratchDir other;
        ASSERT_EQ(std::system((quoted(PROBE_BIN) + " --headless --keys 'snap \"q\"' --png shots > /dev/null").c_str()),
                  0);
        ASSERT_TRUE(read_png(other.path() + "/shots/0001.png", scanned));
    }
    EXPECT_TRUE(adapter.pixels == scanned.pixels) << "the overlay reached the adapter's picture";
    // A blank cell inside the overlay (column 31, row 10) in the 1440x1080
    // window: the overlay's blue.
    ASSERT_EQ(window.width, 1440);
    EXPECT_EQ(window.pixels[std::size_t(9 * 16 + 8) * 1080 / 400 * 1440 + (30 * 9 + 4) * 2], 0x0000AAu);
}

// Keys still down when the window opens (the Esc that ended the program
// before, a key a script left pressed) are no presses, nor are the repeats
// the X server makes of them: neither their press nor their text reaches
// the program; the next press does.
TEST_F(WindowLive, AKeyHeldWhenTheWindowOpensIsNoPress) {
    if (!live::have("xset")) GTEST_SKIP() << "xset is not installed";
    // Repeats as on a desktop (this test's server starts with none).
    ASSERT_EQ(std::system("xset r on r rate 250 30"), 0);
    std::system("xdotool keydown Escape keydown a");
    start({PROBE_BIN, "--window"});
    const bool shown = find_window("frontend_probe");
    std::system("sleep 0.5");
    std::system("xdotool keyup Escape keyup a");
    ASSERT_TRUE(shown) << why_no_window();
    keys("b q");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << live::read_text(path("err.txt"));
    EXPECT_EQ(live::lines_of(live::read_text(path("keys.txt"))), (std::vector<std::string>{"62", "71"}));
}

TEST_F(WindowLive, CtrlCIsAStopRequest) {
    start({PROBE_BIN, "--window"});
    ASSERT_TRUE(find_window("frontend_probe")) << why_no_window();
    keys("ctrl+c");
    ASSERT_TRUE(live::wait_for([&] { return ended(); })) << what_happened();
    EXPECT_EQ(exit_code(), 255) << what_happened();
    EXPECT_FALSE(live::exists(path("keys.txt")));
}

TEST_F(WindowLive, ZineShowsTheMagazine) {
    copy_magazine_files(dir.path());
    PngPicture headless;
    {
        ScratchDir other;
        copy_magazine_files(other.path());
        ScenarioRun run = run_headless(ZINE_BIN, other.path(), "wait:3000 snap", {"--png", "shots"});
        ASSERT_TRUE(read_png(other.path() + "/shots/0001.png", headless));
    }
    start({ZINE_BIN, "--window"});
    ASSERT_TRUE(find_window("MoonQuill issue #3")) << why_no_window();
    // Rows 1-22: the logo, the panel and the menu (the marquee row below
    // may be at another step). Start-up and the fade-in take their real
    // time, longer on a loaded machine or in a sanitizer build, so take
    // screenshots until one shows the finished menu.
    const std::size_t upper = std::size_t(22 * 16) * 720;
    PngPicture shot;
    int shots = 0;
    const bool same = live::wait_for(
        [&] {
            keys("ctrl+F5");
            char name[32];
            std::snprintf(name, sizeof name, "zine-%04d.png", ++shots);
            return live::wait_for([&] { return picture(name, shot); }) &&
                   shot.pixels.size() == headless.pixels.size() &&
                   std::equal(shot.pixels.begin(), shot.pixels.begin() + long(upper), headless.pixels.begin());
        },
        40);
    EXPECT_GT(std::set<std::uint32_t>(shot.pixels.begin(), shot.pixels.end()).size(), 4u) << "not a blank screen";
    EXPECT_TRUE(same) << "no screenshot matched the headless picture of the main menu";
    keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15)) << what_happened();
    EXPECT_EQ(exit_code(), 0) << what_happened();
}

// The window as it is on the screen (Alt+F5) is the adapter's picture of
// that moment (Ctrl+F5) scaled as the reference scales it: in the first
// window (1440x1080 on this screen: twice across) and after the window is
// made 1296x972 (no whole multiple either way), each time after an article
// glided by (only changed rows drawn again) and stopped. Scaled by the X
// server (RENDER), it is what pixman makes, the library Xvfb's RENDER
// scales with; scaled in the process, it is the definition, exactly.
TEST_F(WindowLive, ScaledByTheServerAsPixmanScales) { expect_scaled_as("server", reference::pixman_reference); }

TEST_F(WindowLive, ScaledInTheProcessAsTheDefinitionSays) {
    expect_scaled_as("process", reference::sharp_bilinear_reference);
}

// On a server without RENDER or without shared memory (XVFB_ARGS takes
// one away: tests/frontend/CMakeLists.txt runs this case once for each),
// the default window scales in the process, as the definition says.
class WindowLiveServerCannotScale : public WindowLive {};
TEST_F(WindowLiveServerCannotScale, TheProcessScalesAsTheDefinitionSays) {
    const char* args = std::getenv("XVFB_ARGS");
    if (!args || !std::strstr(args, "-extension")) GTEST_SKIP() << "the server has every extension (XVFB_ARGS)";
    expect_scaled_as(nullptr, reference::sharp_bilinear_reference);
}

// The tones of `hz` (a whole number of periods in 10 ms) in 16-bit stereo
// frames at 44.1 kHz, as (start, length) in ms: the strength of `hz` over a
// sliding window of 10 ms (twenty periods of 2000 Hz) is compared with half of what the speaker's square wave alone
// gives, so music underneath moves an edge by well under a millisecond.
std::vector<std::pair<double, double>> tones_in(const std::vector<std::int16_t>& samples, double hz) {
    constexpr double rate = 44100;
    constexpr std::size_t window = 441;
    const std::size_t frames = samples.size() / 2;
    // The tone's phase repeats every window (a whole number of periods).
    std::vector<double> cosine(window), sine(window);
    for (std::size_t i = 0; i < window; ++i) {
        cosine[i] = std::cos(2 * M_PI * hz * double(i) / rate);
        sine[i] = std::sin(2 * M_PI * hz * double(i) / rate);
    }
    std::vector<double> cos_sum(frames + 1), sin_sum(frames + 1);
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = double(samples[2 * i]) + samples[2 * i + 1];
        cos_sum[i + 1] = cos_sum[i] + x * cosine[i % window];
        sin_sum[i + 1] = sin_sum[i] + x * sine[i % window];
    }
    // The speaker's square wave of 6000 in both channels: a fundamental of
    // 2 * 4 / pi * 6000, of which a window holds half.
    const double half_of_a_tone = 4 / M_PI * 6000 / 2;
    std::vector<std::pair<double, double>> tones;
    bool on = false;
    std::size_t first = 0, last_first = 0, last_end = 0;
    for (std::size_t i = 0; i + window <= frames; ++i) {
        const double c = cos_sum[i + window] - cos_sum[i], s = sin_sum[i + window] - sin_sum[i];
        const bool strong = std::sqrt(c * c + s * s) / double(window) > half_of_a_tone;
        if (strong && !on) {
            first = i;
            // The music can make an edge flicker across the line: a gap
            // shorter than 2 ms is part of the tone.
            if (!tones.empty() && i - last_end < window / 5) {
                first = last_first;
                tones.pop_back();
            }
        }
        if (!strong && on) {
            tones.emplace_back((double(first) + window / 2.0) * 1000 / rate, double(i - first) * 1000 / rate);
            last_first = first;
            last_end = i;
        }
        on = strong;
    }
    return tones;
}

TEST_F(WindowLive, EveryBellOfAnArticleSoundsWholeWhileMusicPlays) {
    // A bell (byte 7) at the top of the first article of the library, and a
    // Sound Blaster 16 playing the music.
    copy_magazine_files(dir.path());
    const std::string library = live::read_text(path("mq-03.004"));
    const std::string marker = "\xFEGENHACK\xFE\r\n";
    const std::size_t at = library.find(marker);
    ASSERT_NE(at, std::string::npos);
    std::ofstream(path("mq-03.004"), std::ios::binary)
        << library.substr(0, at + marker.size()) << '\a' << library.substr(at + marker.size());
    std::ofstream(path("SOUND.CFG"), std::ios::binary) << std::string("\x04\x00\x20\x02\x07\x01\x44\xac", 8);

    // SDL's disk driver writes what the device plays to a file, in real time.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path("device.raw").c_str(), 1);
    start({ZINE_BIN, "--window"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(find_window("MoonQuill issue #3")) << why_no_window();
    // What the device has played so far, as samples.
    auto recorded = [&] {
        const std::string raw = live::read_text(path("device.raw"));
        std::vector<std::int16_t> samples(raw.size() / 2);
        std::copy_n(raw.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
        return samples;
    };
    std::system("sleep 2.5");  // start-up and the fade-in
    keys("Down Down Return");
    std::system("sleep 1.2");
    // Each time the article opens its bell is heard (the device plays a
    // block behind), then it is left again.
    constexpr int opens = 3;
    for (int i = 0; i < opens; ++i) {
        keys("Return");
        live::wait_for([&] { return tones_in(recorded(), 2000).size() > std::size_t(i); }, 8);
        keys("Escape");
        std::system("sleep 0.6");
    }
    keys("ctrl+c");  // a stop request: the rest of the way out plays no bell
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15)) << live::read_text(path("err.txt"));

    const std::vector<std::int16_t> samples = recorded();
    const auto bells = tones_in(samples, 2000);
    std::string heard;
    for (const auto& [start, length] : bells)
        heard += " " + std::to_string(long(start)) + " ms: " + std::to_string(length).substr(0, 5) + " ms;";
    ASSERT_EQ(bells.size(), std::size_t(opens)) << "bells heard at" << heard;
    for (const auto& [start, length] : bells) EXPECT_NEAR(length, 75, 5) << "the bell at " << start << " ms";
    // The music played meanwhile (not only the bells).
    const auto loud = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 1000; });
    EXPECT_GT(loud, long(samples.size() / 4)) << "no music on the device";
}

namespace {
struct Geometry {
    int x = -1, y = -1, w = 0, h = 0;
};
Geometry geometry_of(const std::string& id) {
    Geometry g;
    for (const std::string& line : live::lines_of(live::output_of("xdotool getwindowgeometry --shell " + id))) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (name == "X") g.x = v;
        if (name == "Y") g.y = v;
        if (name == "WIDTH") g.w = v;
        if (name == "HEIGHT") g.h = v;
    }
    return g;
}
}  // namespace

// The window's size as asked for (--size, --scale) and its place, size
// and full screen as the last run left them.
TEST_F(WindowLive, SizeScaleAndFullScreenAskedForOrAsTheLastRunLeftThem) {
    const std::string remembered = path("state/moonquill/remembered");
    auto run_setup = [&](const std::vector<std::string>& options, Geometry& g) {
        std::vector<std::string> argv = {SETUP_BIN, "--window"};
        argv.insert(argv.end(), options.begin(), options.end());
        start(argv);
        if (!find_window("MoonQuill sound setup")) return false;
        g = geometry_of(window_);
        return true;
    };
    // Esc again every two seconds: a window just put into full screen can
    // miss a key sent while the server is still mapping it (seen on a busy
    // machine); Esc on setup's first list only ever ends it.
    auto end_setup = [&]() -> testing::AssertionResult {
        bool over = false;
        for (int tries = 0; tries < 5 && !over; ++tries) {
            keys("Escape");
            over = live::wait_for([&] { return ended(); }, 2);
        }
        if (over && exit_code() == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << why_no_window();
    };
    Geometry g;
    ASSERT_TRUE(run_setup({"--size", "800x600"}, g)) << why_no_window();
    EXPECT_EQ(g.w, 800);
    EXPECT_EQ(g.h, 600);
    std::system(("xdotool windowmove --sync " + window_ + " 100 50").c_str());
    ASSERT_TRUE(end_setup());
    EXPECT_NE(live::read_text(remembered).find("window 100 50 1 800 600 0"), std::string::npos)
        << live::read_text(remembered);

    ASSERT_TRUE(run_setup({}, g)) << why_no_window();
    EXPECT_EQ((std::vector<int>{g.x, g.y, g.w, g.h}), (std::vector<int>{100, 50, 800, 600})) << "as it was left";
    ASSERT_TRUE(end_setup());

    ASSERT_TRUE(run_setup({"--scale", "1"}, g)) << why_no_window();
    EXPECT_EQ(g.w, 720);
    EXPECT_EQ(g.h, 540);
    ASSERT_TRUE(end_setup());

    // Full screen needs a window manager to carry it out; the window asks
    // for it, and the next run asks again.
    ASSERT_TRUE(run_setup({"--fullscreen"}, g)) << why_no_window();
    ASSERT_TRUE(end_setup());
    EXPECT_NE(live::read_text(remembered).find("window 100 50 1 720 540 1"), std::string::npos)
        << live::read_text(remembered);
}

// Where SDL tries Wayland first and falls back to X11, libwayland's line
// about XDG_RUNTIME_DIR stays off standard error; where no audio device
// opens, standard error says why, once.
TEST_F(WindowLive, StandardErrorSaysWhatMattersToAReaderOnce) {
    copy_magazine_files(dir.path());
    ScratchDir::write(path("SOUND.CFG"), {0x04, 0x00, 0x20, 0x02, 0x07, 0x01, 0x44, 0xAC});
    unsetenv("XDG_RUNTIME_DIR");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    setenv("SDL_VIDEODRIVER", "wayland,x11", 1);
    setenv("SDL_AUDIODRIVER", "nonesuch", 1);
    start({ZINE_BIN, "--window"});
    const bool found = find_window("MoonQuill issue #3");
    for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) unsetenv(name);
    ASSERT_TRUE(found) << why_no_window();
    const std::string said = "no audio device: ";
    ASSERT_TRUE(live::wait_for([&] { return live::read_text(path("err.txt")).find(said) != std::string::npos; }, 15))
        << live::read_text(path("err.txt"));
    keys("Escape");
    ASSERT_TRUE(live::wait_for([&] { return ended(); }, 15));
    EXPECT_EQ(exit_code(), 0);
    const std::string err = live::read_text(path("err.txt"));
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << "once: " << err;
    EXPECT_NE(err.find("nonesuch"), std::string::npos) << "SDL's reason: " << err;
    EXPECT_NE(err.find("; the magazine runs without music\n"), std::string::npos) << err;
}
}  // namespace
