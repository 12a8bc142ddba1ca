// The CPU scaler of the window: sharp at whole multiples, blended only
// across the seams, and only the rows a changed picture row reaches are
// written again.
#include "frontends/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <random>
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

// Sharp bilinear as its definition says, one window pixel at a time: the
// picture enlarged k times (nearest), then each window pixel blends the two
// enlarged pixels around its centre, across first (to whole colour bytes),
// then down. Weights are in 256ths of a pixel, rounded down.
struct ReferenceTap {
    int a, b, weight;
};
ReferenceTap reference_tap(int out_i, int out_n, int stage_n, int source_n) {
    const int k = std::max(stage_n / source_n, 1);
    // (out_i + 0.5) * stage_n / out_n - 0.5 stage pixels, in 256ths, rounded down.
    const long long num = (2LL * out_i + 1) * stage_n * 256 - 256LL * out_n, den = 2LL * out_n;
    long long pos = num >= 0 ? num / den : -((-num + den - 1) / den);
    pos = std::clamp(pos, 0LL, (stage_n - 1) * 256LL);
    const int i = int(pos / 256), a = std::min(i / k, source_n - 1), b = std::min((i + 1) / k, source_n - 1);
    return {a, std::min(b, source_n - 1), a == b ? 0 : int(pos % 256)};
}
std::uint32_t reference_blend(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((a >> shift & 0xFF) * std::uint32_t(256 - weight) + (b >> shift & 0xFF) * std::uint32_t(weight)) >> 8)
               << shift;
    return out;
}
Window reference_scale(const std::vector<std::uint32_t>& picture, int w, int h) {
    Window win(w, h);
    const WindowLayout l = window_layout(w, h, false);
    std::vector<ReferenceTap> columns;
    for (int x = 0; x < l.picture.w; ++x) columns.push_back(reference_tap(x, l.picture.w, l.stage_w, scan_width));
    for (int y = 0; y < l.picture.h; ++y) {
        const ReferenceTap down = reference_tap(y, l.picture.h, l.stage_h, scan_height);
        for (int x = 0; x < l.picture.w; ++x) {
            const ReferenceTap& across = columns[std::size_t(x)];
            auto at = [&](int row, int column) { return picture[std::size_t(row) * scan_width + std::size_t(column)]; };
            const std::uint32_t upper = reference_blend(at(down.a, across.a), at(down.a, across.b), across.weight);
            const std::uint32_t lower = reference_blend(at(down.b, across.a), at(down.b, across.b), across.weight);
            win.pixels[std::size_t(l.picture.y + y) * std::size_t(w) + std::size_t(l.picture.x + x)] =
                reference_blend(upper, lower, down.weight);
        }
    }
    return win;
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
            const Window expected = reference_scale(picture, w, h);
            const WindowLayout l = window_layout(w, h, false);
            for (int y = l.picture.y; y < l.picture.y + l.picture.h; ++y)
                for (int x = l.picture.x; x < l.picture.x + l.picture.w; ++x)
                    ASSERT_EQ(win.at(x, y), expected.at(x, y))
                        << w << "x" << h << " at " << x << "," << y << " after a move to line " << step;
        }
    }
}
}  // namespace
