// The headless harness between key reads: --snap-every shows the steps of a
// fade and the marquee on its way, and --record keeps every frame change.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/frontend/png_reader.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
std::vector<int> dac_bytes(const nlohmann::json& snap) {
    const std::string hex = snap["dac"];
    std::vector<int> out;
    for (std::size_t i = 0; i < hex.size(); i += 2) out.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

class Timeline : public ::testing::Test {
protected:
    Timeline() { copy_magazine_files(dir.path()); }
    ScratchDir dir;
};

// One snapshot a frame (a frame lasts 14.27 ms) through the main menu's
// fade-in and marquee, all taken while the program reads no key.
TEST_F(Timeline, SnapshotsShowEveryFadeStepAndTheMarqueeOnItsWay) {
    ScratchDir::write("mq-03.cfg", {0, 1, 6});  // fading on
    ScenarioRun r = run_headless(ZINE_BIN, dir.path(), "snap", {"--snap-every", "1"});
    ASSERT_EQ(r.exit_code, 255) << r.err;
    const std::vector<int> target = dac_bytes(r.last());

    // The fade: from black, each frame raises every component by one until
    // it reaches its target, so the frame of step s shows min(target, s)
    // everywhere (the black-out and step 1 fall within one frame).
    const int brightest = *std::max_element(target.begin(), target.end());
    ASSERT_GT(brightest, 40);
    auto step_of = [&](const nlohmann::json& snap) {
        const std::vector<int> dac = dac_bytes(snap);
        return *std::max_element(dac.begin(), dac.end());
    };
    std::size_t first = 0;
    while (first < r.snapshots.size() && step_of(r.snapshots[first]) != 1) ++first;
    ASSERT_LT(first, r.snapshots.size()) << "no first step";
    int step = 0;
    for (std::size_t i = first; i < r.snapshots.size() && step < brightest; ++i) {
        const std::vector<int> dac = dac_bytes(r.snapshots[i]);
        ++step;
        for (std::size_t k = 0; k < 768; ++k)
            ASSERT_EQ(dac[k], std::min(target[k], step)) << "step " << step << " byte " << k;
    }
    EXPECT_EQ(step, brightest);

    // The marquee: its text starts ever further left, one column every 12 ms,
    // through many places between its first and its last.
    const std::string text = "Welcome to MoonQuill";
    std::vector<std::pair<int, std::size_t>> seen;  // t_ms, column
    for (const nlohmann::json& s : r.snapshots) {
        const std::string row = ScenarioRun::row(s, 23);
        const std::size_t at = row.find(text);
        if (at != std::string::npos) seen.push_back({s["t_ms"].get<int>(), at});
    }
    ASSERT_GT(seen.size(), 10u);
    for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_LE(seen[i].second, seen[i - 1].second);
    const auto& [t0, c0] = seen.front();
    std::size_t last_move = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (seen[i].second != seen[i - 1].second) last_move = i;
    const auto& [t1, c1] = seen[last_move];
    EXPECT_GT(c0 - c1, 10u);
    EXPECT_NEAR(double(c0 - c1), (t1 - t0) / 12.0, 2.0);
    EXPECT_EQ(c1, 22u);  // the marquee ends with its text from column 23
}

// Decodes a GIF and lays its frames over each other as a viewer does.
bool final_gif_picture(const std::string& path, PngPicture& out, int& frames, int& total_cs) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) return false;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    frames = gif->ImageCount;
    total_cs = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) total_cs += gcb.DelayTime;
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < im.ImageDesc.Height; ++y)
            for (int x = 0; x < im.ImageDesc.Width; ++x) {
                const GifColorType c = map->Colors[im.RasterBits[y * im.ImageDesc.Width + x]];
                out.pixels[std::size_t(im.ImageDesc.Top + y) * std::size_t(out.width) +
                           std::size_t(im.ImageDesc.Left + x)] =
                    std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
            }
    }
    DGifCloseFile(gif, &error);
    return true;
}

TEST_F(Timeline, RecordingEndsOnTheLastPictureAndKeepsThePace) {
    ScratchDir::write("mq-03.cfg", {0, 1, 6});
    const std::string gif = dir.path() + "/run.gif";
    // The main menu fades in, then an article scrolls a little.
    ScenarioRun r = run_headless(ZINE_BIN, dir.path(), "wait:1500 Enter wait:1500 Enter wait:300 Down wait:500 snap",
                                 {"--record", gif, "--png", dir.path() + "/shots"});
    ASSERT_EQ(r.exit_code, 255) << r.err;
    PngPicture last, shot;
    int frames = 0, total_cs = 0;
    ASSERT_TRUE(final_gif_picture(gif, last, frames, total_cs));
    ASSERT_TRUE(read_png(dir.path() + "/shots/0001.png", shot));
    EXPECT_EQ(last.width, 720);
    EXPECT_EQ(last.height, 400);
    EXPECT_TRUE(last.pixels == shot.pixels);
    EXPECT_GT(frames, 25);  // a fade's 64 steps in 0.9 s, 33 frames a second
    // The frames' delays add up to the run's machine time (the last picture
    // stays a second at least).
    const int run_cs = r.last()["t_ms"].get<int>() / 10;
    EXPECT_GE(total_cs, run_cs - 5);
    EXPECT_LE(total_cs, run_cs + 100);

    ScenarioRun refused = run_headless(ZINE_BIN, dir.path(), "", {"--record", dir.path() + "/missing/run.gif"});
    EXPECT_NE(refused.exit_code, 0);
    EXPECT_NE(refused.err.find("missing/run.gif"), std::string::npos) << refused.err;
}
}  // namespace
