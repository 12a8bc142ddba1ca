// Every way to a faded-in screen, run through the magazine's own main
// sequence on its files, with every frame looked at: a black-out is followed
// at once by the 64 steps of the fade, one a frame, so the first frame after
// it already shows step 1 (no frame shows black), and with fading off no
// frame ever shows less than the full palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/runtime.h"
#include "pc/machine.h"
#include "tests/shell/probe_host.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"
#include "zine/shell/main_sequence.h"
#include "zine/shell/zine_state.h"

namespace {
constexpr int esc = 27, enter = 13, up = 0x4800, down = 0x5000, end = 0x4F00;

// How far a fade has come: the brightest component on the DAC (63 for the
// full text palette, k after k steps of a fade from black).
int level(const Machine& m) { return *std::max_element(m.dac.rgb.begin(), m.dac.rgb.end()); }

// The level of every frame of a magazine run on a fresh machine that types
// `keys` and then stops.
std::vector<int> frame_levels(const std::vector<int>& keys) {
    Machine m;
    Console con(m);
    ZineState z;
    ProbeHost host(m);
    std::vector<int> levels;
    host.on_frame = [&](Machine& mm) { levels.push_back(level(mm)); };
    for (int k : keys) host.type({k});
    try {
        console_init(con);
        zine_main(con, z);
    } catch (const StopRequest&) {
    }
    return levels;
}

class FadePaths : public ::testing::Test {
protected:
    FadePaths() { copy_magazine_files(dir.path()); }
    ScratchDir dir;
};

// Each black-out is followed by the levels 1, 2, ... up to the full
// palette, one a frame; answers where it is not, or an empty string.
// The program starts on the full palette, before the first frame.
std::string fades_without_a_late_frame(const std::vector<int>& levels, int& fades) {
    fades = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int before = i == 0 ? 63 : levels[i - 1];
        if (levels[i] >= before || before != 63) continue;
        ++fades;
        for (int step = 1; step <= 63; ++step, ++i)
            if (i >= levels.size() || levels[i] != step)
                return "frame " + std::to_string(i) + " shows level " +
                       (i < levels.size() ? std::to_string(levels[i]) : "none") + " for fade step " +
                       std::to_string(step);
    }
    return {};
}
}  // namespace

TEST_F(FadePaths, EveryFadeShowsItsFirstStepOnTheFrameAfterTheBlackOut) {
    const struct {
        const char* path;
        std::vector<int> keys;
        int fades;  // the screens shown with a fade
    } cases[] = {
        {"start-up", {esc}, 1},
        {"into a sub-screen and back", {enter, esc, esc}, 3},
        {"after an article", {enter, enter, esc, esc, esc}, 4},
        {"after a font change", {end, enter, enter, down, enter, esc, esc, esc}, 6},
        {"after the competition", {end, up, enter, enter, enter, enter, enter, enter, enter, esc}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScratchDir::write("mq-03.cfg", {0, 1, 0});  // fading on, font 0
        int fades = 0;
        EXPECT_EQ(fades_without_a_late_frame(frame_levels(c.keys), fades), "");
        EXPECT_EQ(fades, c.fades);
    }
}

TEST_F(FadePaths, WithFadingOffNoFrameIsDimmed) {
    ScratchDir::write("mq-03.cfg", {0, 0, 0});
    const std::vector<int> levels =
        frame_levels({enter, enter, esc, esc, end, enter, enter, down, enter, esc, esc, esc});
    ASSERT_GT(levels.size(), 100u);
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 63);
}
