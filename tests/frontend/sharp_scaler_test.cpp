// The CPU scaler of the window: sharp at whole multiples, blended only
// across the seams, and only the rows a changed picture row reaches are
// written again.
#include "frontends/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/frontend/reference_scaling.h"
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

// At a whole multiple across (1440) and at widths that are none (1296,
// 2560 with its 1920 picture), every pixel equals the reference's: for a
// first picture, for one moved down and up by a few lines as a glide moves
// it (rows scaled before are taken again), and for one with rows changed.
TEST(SharpScaler, EveryPixelEqualsTheReferenceAtAndBetweenWholeMultiples) {
    std::mt19937 rng(3);
    // A text-like page: runs of a few colours, blank lines between.
    std::vector<std::uint32_t> page(std::size_t(scan_width) * (scan_height + 64));
    const std::uint32_t colours[] = {0, 0xAA0000, 0x00AAAA, 0xFFFF55, 0x5555FF, 0xFFFFFF};
    for (std::size_t y = 0; y < scan_height + 64; ++y)
        for (std::size_t x = 0; x < scan_width; ++x)
            page[y * scan_width + x] = y % 16 >= 14 ? 0 : colours[(rng() % 7 == 0 ? rng() : x / 9 + y / 16) % 6];
    for (const auto& [w, h] : {std::pair{1440, 1080}, std::pair{1296, 972}, std::pair{2560, 1440}}) {
        Window win(w, h);
        SharpScaler s;
        s.set_layout(window_layout(w, h, false));
        std::vector<std::uint32_t> picture(std::size_t(scan_width) * scan_height);
        for (int step : {0, 3, 4, 9, 1, 0, 40, 40}) {
            std::copy_n(page.begin() + std::ptrdiff_t(step) * scan_width, picture.size(), picture.begin());
            if (step == 40)  // and a few rows changed where they are
                for (int r = 100; r < 105; ++r) picture[std::size_t(r) * scan_width + 5] ^= 0x808080;
            s.scale(picture.data(), win.pixels.data(), w);
            const std::vector<std::uint32_t> expected = reference::sharp_bilinear_reference(picture, w, h);
            const WindowLayout l = window_layout(w, h, false);
            for (int y = l.picture.y; y < l.picture.y + l.picture.h; ++y)
                for (int x = l.picture.x; x < l.picture.x + l.picture.w; ++x)
                    ASSERT_EQ(win.at(x, y), expected[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                        << w << "x" << h << " at " << x << "," << y << " after a move to line " << step;
        }
    }
}
}  // namespace
