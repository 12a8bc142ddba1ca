// The browser's picture: bands of the text page drawn at the size they are
// shown and sent only when they come into view or change. Whatever the page
// composes from them must be the sharp bilinear picture of the screen (the
// window's scaler at the top of the page), wherever the display starts.
#include "frontends/browser/page_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "frontends/key_overlay.h"
#include "frontends/window/sharp_scaler.h"
#include "frontends/window/window_layout.h"
#include "pc/machine.h"
#include "video/scanout.h"

namespace {
// The page as the browser keeps it: the bands it was sent, where it shows.
class FakePage : public PageSink {
public:
    struct Band {
        int y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
    };
    void band(int band, int y, int width, int height, const std::uint8_t* rgba) override {
        bands[band] = {y, width, height, std::vector<std::uint8_t>(rgba, rgba + std::size_t(width) * height * 4)};
        sent.push_back(band);
    }
    void drop_band(int band) override { bands.erase(band); }
    void drop_all() override { bands.clear(); }
    void view(int y) override { top = y; }

    // The screen as the page shows it: `height` device rows from `top`;
    // false when a row it needs was never sent or was dropped.
    bool screen(int width, int height, std::vector<std::uint8_t>& out) const {
        out.assign(std::size_t(width) * height * 4, 0);
        std::vector<bool> covered(std::size_t(height), false);
        for (const auto& [b, band] : bands) {
            for (int y = 0; y < band.height; ++y) {
                const int at = band.y + y - top;
                if (at < 0 || at >= height) continue;
                std::copy_n(band.rgba.begin() + std::ptrdiff_t(y) * width * 4, width * 4,
                            out.begin() + std::ptrdiff_t(at) * width * 4);
                covered[std::size_t(at)] = true;
            }
        }
        for (bool c : covered)
            if (!c) return false;
        return true;
    }

    std::map<int, Band> bands;
    std::vector<int> sent;
    int top = 0;
};

// What the screen must look like: the page's lines around the screen,
// scaled as one stretch.
std::vector<std::uint8_t> expected_screen(const Machine& m, std::uint64_t frame, int width, int height) {
    const std::uint32_t start = m.crtc.start_address() & 0x3FFF;
    const int top = int(start / 80) * 16 + m.crtc.preset_row_scan();
    const int first = std::max(top - 1, 0), count = top + scan_height + 1 - first;
    std::vector<std::uint32_t> lines(std::size_t(count) * scan_width);
    scan_out_from(m, frame, start % 80, first, count, lines.data());
    RowScaler s;
    s.set_size(width, height);
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
    const int y0 = s.device_row(top);
    s.draw(lines.data(), first, count, y0, y0 + height, out.data());
    return out;
}

void fill_page(Machine& m, std::mt19937& rng) {
    for (std::size_t i = 0; i < m.text.bytes.size(); i += 2) {
        m.text.bytes[i] = std::uint8_t(rng() % 3 == 0 ? ' ' : 33 + rng() % 200);
        m.text.bytes[i + 1] = std::uint8_t(rng() % 0x80);
    }
}

void set_top_line(Machine& m, int line) {
    const int start = (line / 16) * 80;
    m.crtc.write(0x0C, std::uint8_t(start >> 8));
    m.crtc.write(0x0D, std::uint8_t(start & 0xFF));
    m.crtc.write(0x08, std::uint8_t(line % 16));
}

int top_line(const Machine& m) { return int(m.crtc.start_address() / 80) * 16 + m.crtc.preset_row_scan(); }
}  // namespace

TEST(PagePicture, AtTheTopOfThePageItIsTheWindowsSharpPicture) {
    Machine m;
    std::mt19937 rng(7);
    fill_page(m, rng);
    for (auto [w, h] : {std::pair{1280, 960}, {800, 600}, {1168, 876}, {2880, 2160}, {1440, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        FakePage page;
        PagePicture p;
        p.show(m, 0, w, h, false, page);
        std::vector<std::uint8_t> shown;
        ASSERT_TRUE(page.screen(w, h, shown));

        std::vector<std::uint32_t> picture(std::size_t(scan_width) * scan_height), window(std::size_t(w) * h);
        scan_out(m, 0, picture.data());
        SharpScaler scaler;
        const WindowLayout layout = window_layout(w, h, false);
        ASSERT_EQ(layout.picture, (PixelRect{0, 0, w, h}));
        scaler.set_layout(layout);
        scaler.scale(picture.data(), window.data(), w);
        // The window stops at the screen's last line; the page goes on and
        // may blend the bottom device rows with the line below it.
        const int last_rows = h / scan_height + 1;
        for (int y = 0; y < h - last_rows; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = window[std::size_t(y) * w + x];
                const std::uint8_t* q = &shown[(std::size_t(y) * w + x) * 4];
                ASSERT_EQ((std::uint32_t(q[0]) << 16 | q[1] << 8 | q[2]), p & 0xFFFFFF) << x << "," << y;
                ASSERT_EQ(q[3], 255);
            }
    }
}

TEST(PagePicture, AGlideSendsOnlyTheBandsThatComeIntoView) {
    Machine m;
    std::mt19937 rng(11);
    fill_page(m, rng);
    FakePage page;
    PagePicture p;
    p.show(m, 0, 1280, 960, false, page);
    EXPECT_EQ(page.sent, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));  // the screen's 25 rows in bands of 4, no more
    page.sent.clear();
    for (int line = 1; line <= 16 * 5; ++line) {
        set_top_line(m, line);
        p.show(m, 0, 1280, 960, false, page);
    }
    // Band 7 came into view.
    EXPECT_EQ(page.sent, (std::vector<int>{7}));
    page.sent.clear();
    // Back to the top: the band kept beyond the screen is not sent again.
    set_top_line(m, 0);
    p.show(m, 0, 1280, 960, false, page);
    EXPECT_TRUE(page.sent.empty());
    // A cell changes: its band; one at a band's edge, the band it blends with too.
    m.text.bytes[std::size_t(10 * 80 + 5) * 2] ^= 1;
    p.show(m, 0, 1280, 960, false, page);
    EXPECT_EQ(page.sent, (std::vector<int>{2}));
    page.sent.clear();
    m.text.bytes[std::size_t(11 * 80 + 5) * 2] ^= 1;
    p.show(m, 0, 1280, 960, false, page);
    EXPECT_EQ(page.sent, (std::vector<int>{2, 3}));
}

TEST(PagePicture, WhatThePageShowsIsTheScreenThroughHundredsOfRandomSteps) {
    Machine m;
    std::mt19937 rng(2024);
    fill_page(m, rng);
    m.crtc.write(0x0A, 14);
    m.crtc.write(0x0B, 15);
    FakePage page;
    PagePicture p;
    int w = 800, h = 600;
    std::uint64_t frame = 0;
    bool overlay = false;
    std::vector<std::uint8_t> shown;
    for (int step = 0; step < 600; ++step) {
        const unsigned what = rng() % 100;
        if (what < 55) {  // a glide, mostly small steps, sometimes a jump
            const int far = rng() % 10 == 0 ? 400 : 24;
            const int line = std::clamp(top_line(m) + int(rng() % (2 * far + 1)) - far, 0, (204 - 25) * 16);
            set_top_line(m, line);
        } else if (what < 70) {  // a cell
            const std::size_t cell = rng() % (16384 - 80);
            m.text.bytes[cell * 2 + rng() % 2] = std::uint8_t(rng());
        } else if (what < 75) {  // a colour (a fade's step)
            m.dac.rgb[rng() % m.dac.rgb.size()] = std::uint8_t(rng() % 64);
        } else if (what < 80) {  // a glyph
            m.chargen.block0[rng() % m.chargen.block0.size()] = std::uint8_t(rng());
        } else if (what < 88) {  // the cursor moves or hides
            const std::uint16_t at = std::uint16_t(rng() % 16384);
            m.crtc.write(0x0E, std::uint8_t(at >> 8));
            m.crtc.write(0x0F, std::uint8_t(at & 0xFF));
            m.crtc.write(0x0A, std::uint8_t(rng() % 4 == 0 ? 0x20 : 13));
        } else if (what < 96) {  // time passes: blink and cursor phases
            frame += rng() % 20;
        } else if (what < 98) {
            overlay = !overlay;
        } else {
            const int sizes[][2] = {{800, 600}, {640, 480}, {1172, 879}, {720, 400}};
            const auto& s = sizes[rng() % 4];
            w = s[0];
            h = s[1];
        }
        p.show(m, frame, w, h, overlay, page);
        ASSERT_TRUE(page.screen(w, h, shown)) << "step " << step << ": a row on the screen is missing";
        std::vector<std::uint8_t> expected = expected_screen(m, frame, w, h);
        if (overlay) {
            // The overlay is the frontend's own drawing over the screen.
            std::vector<std::uint32_t> screen(std::size_t(scan_width) * scan_height);
            scan_out(m, frame, screen.data());
            draw_key_overlay(screen.data());
            const int top = top_line(m);
            std::vector<std::uint32_t> lines(std::size_t(scan_height + 2) * scan_width);
            scan_out_from(m, frame, 0, std::max(top - 1, 0), scan_height + 2, lines.data());
            std::copy(screen.begin(), screen.end(), lines.begin() + (top > 0 ? scan_width : 0));
            RowScaler s;
            s.set_size(w, h);
            s.draw(lines.data(), std::max(top - 1, 0), scan_height + 2, s.device_row(top), s.device_row(top) + h,
                   expected.data());
        }
        ASSERT_EQ(shown, expected) << "step " << step << " (top line " << top_line(m) << ", " << w << "x" << h << ")";
        ASSERT_LE(page.bands.size(), std::size_t(400 / PagePicture::lines_per_band + 2 + 2 * PagePicture::kept_bands))
            << "step " << step;
    }
}
