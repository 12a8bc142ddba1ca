// The CPU scaler of the window: sharp at whole multiples, blended only
// across the seams, and only the rows a changed picture row reaches are
// written again.
#include "frontends/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/scanout.h"

namespace {
struct Window {
    int w, h;
    std::vector<std::uint32_t> pixels;
    Window(int w_, int h_) : w(w_), h(h_), pixels(std::size_t(w_) * std::size_t(h_), 0xDEADBEEF) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

std::vector<std::uint32_t> picture_of(std::uint32_t colour) {
    return std::vector<std::uint32_t>(std::size_t(scan_width) * scan_height, colour);
}

TEST(SharpScaler, WholeMultiplesAreExactCopiesOfEachDot) {
    Window win(1440, 800);
    auto picture = picture_of(0);
    for (int y = 0; y < scan_height; ++y)
        for (int x = 0; x < scan_width; ++x)
            picture[std::size_t(y) * scan_width + std::size_t(x)] = std::uint32_t(y << 12 | x);
    SharpScaler s;
    s.set_layout(window_layout(win.w, win.h, true));
    s.scale(picture.data(), win.pixels.data(), win.w);
    for (int y = 0; y < win.h; ++y)
        for (int x = 0; x < win.w; ++x) ASSERT_EQ(win.at(x, y), std::uint32_t((y / 2) << 12 | x / 2)) << x << "," << y;
}

TEST(SharpScaler, OnlyRowsReachedByAChangeAreWrittenAgain) {
    Window win(1440, 1080);  // twice across, 800 lines blended down to 1080
    auto picture = picture_of(0x123456);
    SharpScaler s;
    s.set_layout(window_layout(win.w, win.h, false));
    auto spans = s.scale(picture.data(), win.pixels.data(), win.w);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, 0);
    EXPECT_EQ(spans[0].end, 1080);
    for (int y = 0; y < win.h; y += 7)
        for (int x = 0; x < win.w; x += 13) ASSERT_EQ(win.at(x, y), 0x123456u) << x << "," << y;

    EXPECT_TRUE(s.scale(picture.data(), win.pixels.data(), win.w).empty());

    // Picture row 200 turns white: window rows about 200 * 2.7 change, and
    // the blended rows at its edges lie between the two colours.
    for (int x = 0; x < scan_width; ++x) picture[200 * std::size_t(scan_width) + std::size_t(x)] = 0xFFFFFF;
    win.pixels.assign(win.pixels.size(), 0xDEADBEEF);
    spans = s.scale(picture.data(), win.pixels.data(), win.w);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_GE(spans[0].first, 536);
    EXPECT_LE(spans[0].end, 546);
    EXPECT_EQ(win.at(0, spans[0].first - 1), 0xDEADBEEFu);  // not touched
    EXPECT_EQ(win.at(700, (spans[0].first + spans[0].end) / 2), 0xFFFFFFu);
    const std::uint32_t edge = win.at(700, spans[0].first);
    EXPECT_TRUE(edge == 0xFFFFFFu || ((edge >> 16) > 0x12 && (edge >> 16) <= 0xFF));

    // After invalidate() everything is written again.
    s.invalidate();
    spans = s.scale(picture.data(), win.pixels.data(), win.w);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end - spans[0].first, 1080);
}

TEST(SharpScaler, PillarboxedPictureStaysInsideItsRectangle) {
    Window win(1920, 1080);
    auto picture = picture_of(0xFFFFFF);
    SharpScaler s;
    s.set_layout(window_layout(win.w, win.h, false));
    s.scale(picture.data(), win.pixels.data(), win.w);
    EXPECT_EQ(win.at(239, 500), 0xDEADBEEFu);
    EXPECT_EQ(win.at(240, 500), 0xFFFFFFu);
    EXPECT_EQ(win.at(1679, 500), 0xFFFFFFu);
    EXPECT_EQ(win.at(1680, 500), 0xDEADBEEFu);
}
}  // namespace
