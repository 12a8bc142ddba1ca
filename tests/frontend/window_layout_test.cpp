// Where the picture lands in the window, and the first window size.
#include "frontends/window/window_layout.h"

#include <gtest/gtest.h>

namespace {
TEST(WindowLayout, FourThreeUsesWholeMultiplesThenALinearStage) {
    struct Case {
        int w, h;
        PixelRect picture;
        int stage_w, stage_h;
    };
    const Case cases[] = {
        {1440, 1080, {0, 0, 1440, 1080}, 1440, 800},    // 2x across, 2x up then 1.35 linear
        {1920, 1080, {240, 0, 1440, 1080}, 1440, 800},  // pillarboxed
        {1440, 1200, {0, 60, 1440, 1080}, 1440, 800},   // letterboxed
        {2880, 2160, {0, 0, 2880, 2160}, 2880, 2000},   // HiDPI: twice the pixels, twice the multiples
        {800, 600, {0, 0, 800, 600}, 720, 400},         // small: no whole multiple above 1
        {640, 480, {0, 0, 640, 480}, 720, 400},         // smaller than the picture: shrunk linearly
    };
    for (const Case& c : cases) {
        const WindowLayout l = window_layout(c.w, c.h, false);
        EXPECT_EQ(l.picture, c.picture) << c.w << "x" << c.h;
        EXPECT_EQ(l.stage_w, c.stage_w) << c.w << "x" << c.h;
        EXPECT_EQ(l.stage_h, c.stage_h) << c.w << "x" << c.h;
        EXPECT_TRUE(l.needs_linear());
    }
}

TEST(WindowLayout, SquarePixelsUseTheLargestWholeMultipleCentred) {
    WindowLayout l = window_layout(1600, 1000, true);
    EXPECT_EQ(l.picture, (PixelRect{80, 100, 1440, 800}));
    EXPECT_FALSE(l.needs_linear());
    l = window_layout(720, 400, true);
    EXPECT_EQ(l.picture, (PixelRect{0, 0, 720, 400}));
    EXPECT_FALSE(l.needs_linear());
    // Below 1x there is no whole multiple: the picture is shrunk to fit.
    l = window_layout(360, 400, true);
    EXPECT_EQ(l.picture, (PixelRect{0, 100, 360, 200}));
    EXPECT_TRUE(l.needs_linear());
}

TEST(WindowLayout, FirstWindowIsAtLeastTwiceTheShapeWhenTheDesktopAllows) {
    EXPECT_EQ(initial_window_size(1600, 1200, false), (WindowSize{1440, 1080}));
    EXPECT_EQ(initial_window_size(3840, 2160, false), (WindowSize{2160, 1620}));
    EXPECT_EQ(initial_window_size(1600, 1200, true), (WindowSize{1440, 800}));
    EXPECT_EQ(initial_window_size(0, 0, false), (WindowSize{1440, 1080}));
    // A 1080p desktop has no room for 1440x1080: the largest 4:3 that fits.
    EXPECT_EQ(initial_window_size(1920, 1050, false), (WindowSize{1260, 945}));
}
}  // namespace
