// The menu screens as a reader meets them: the real magazine, headless, keys
// from a script, screens read from the transcript.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "tests/menus/screen_test_support.h"

namespace {
struct Screen {
    const char* name;
    const char* open;  // keys from the screen that opens it
    std::string marquee;
    int end_column;  // the marquee's last write starts at end_column + 1
    std::vector<std::string> labels;
};

const Screen main_screen{
    "main",
    "",
    "Welcome to MoonQuill issue three! ",
    22,
    {"      MoonQuill (c)", "      Assorted Articles", "      The Moon Library", "      The Review Crew",
     "      Warez Releast Lists", "      Advertisements", "      The Competition", "      Configuracion"}};

const Screen configuration{"configuration",
                           "End Enter",
                           "Report bugs to moon.quill@example.org ",
                           24,
                           {"  Change the font", "  Change sound options", "  Fading (toggle on/off)", "  ..\\"}};

// Every screen below the main one, with the screen it returns to.
struct SubScreen {
    Screen screen;
    const Screen* parent;
    int filler;    // an entry that leaves like "..", or 0
    int articles;  // how many entries, from the first, open an article
};

const std::vector<SubScreen> sub_screens = {
    {{"magazine",
      "Enter",
      "Send your comments to moon.quill@example.org ",
      19,
      {"       Foreword", "       Back issue codes", "       MoonQuill Members", "       Electronic Mail",
       "       ..\\            "}},
     &main_screen,
     0,
     4},
    {{"articles",
      "Down Enter",
      "Turn over a new leaf, hit the \"q\" key! <g> ",
      20,
      {"   Extortion is disbandoned", "   Telstra and timed calls", "   Boards charging for warez",
       "   Assorted scene quotes", "   New group : Vodaz Odirirev", "   Scene news in brief", "   ..\\"}},
     &main_screen,
     0,
     6},
    {{"library",
      "Down Down Enter",
      "Late fees: three uploads per overdue file! ",
      19,
      {"  Generic BBS hacking part 2", "  Yet MORE on sparkers.    ", "  Source code to MQ #1     ",
       "  Worlds cheapest bong! ", "  Cheaters on Battle.net", "  Source to No Frills virus", "  ..\\"}},
     &main_screen,
     0,
     6},
    {{"reviews",
      "Down Down Down Enter",
      "Wow man, that game like, sucks! ",
      25,
      {"   Blood", "   We need YOUR reviews", "   We need YOUR reviews", "   We need YOUR reviews",
       "   We need YOUR reviews", "   We need YOUR reviews", "   We need YOUR reviews", "   ..\\"}},
     &main_screen,
     4,
     1},
    {{"lists",
      "Down Down Down Down Enter",
      "Due to technical problems, only one list is available. ",
      14,
      {"  14th May 1997", "  ..\\"}},
     &main_screen,
     0,
     1},
    {{"advertisements",
      "Down Down Down Down Down Enter",
      "Send your bbs ad to moon.quill@example.org ",
      19,
      {"       Reredivo", "       Divoze Vuvez", "       Free Space!", "       Free Space!", "       Free Space!",
       "       Free Space!", "       Free Space!", "       ..\\            "}},
     &main_screen,
     7,
     2},
    {configuration, &main_screen, 0, 0},
    {{"font",
      "Enter",
      "Well then... ",
      32,
      {"  Change font to Medieval", "  Change font to Broadway", "  Change font to Computer", "  Change font to Hollow",
       "  Change font to Old English", "  Change font to Hand Writting", "  Return font to Normal", "  ..\\"}},
     &configuration,
     0,
     0},
    {{"music",
      "Down Enter",
      "Submit your music now! ",
      28,
      {" After The War  (c) Tamblin", " Sky            (c) Unknown", " Underwater     (c) Ostervanne",
       " Silence        (z) sshhh", " Set volume to low", " Set volume to medium", " Set volume to high", " ..\\"}},
     &configuration,
     0,
     0},
};

std::string padded(const std::string& text, std::size_t width = 32) {
    return text + std::string(width - text.size(), ' ');
}

// A screen as it waits for the first key: marquee in place, box framed in
// light blue, every label padded to 32 columns, the first one highlighted.
void expect_screen(const nlohmann::json& snap, const Screen& s) {
    SCOPED_TRACE(s.name);
    const int x = s.end_column + 1;
    EXPECT_EQ(screen_text(snap, x, 23, s.marquee.size()), s.marquee);
    EXPECT_EQ(screen_attr(snap, x, 23), 0x09);
    EXPECT_EQ(screen_text(snap, 1, 23, 4), "---[");
    EXPECT_EQ(screen_text(snap, 77, 23, 4), "]---");
    const int rows = int(s.labels.size());
    EXPECT_EQ(screen_text(snap, 42, 13, 1), "\xDA");
    EXPECT_EQ(screen_text(snap, 75, 14 + rows, 1), "\xD9");
    EXPECT_EQ(screen_attr(snap, 42, 13), 0x09);
    for (int k = 0; k < rows; ++k) {
        EXPECT_EQ(screen_text(snap, 43, 14 + k, 32), padded(s.labels[std::size_t(k)])) << "entry " << k + 1;
        EXPECT_EQ(screen_attr(snap, 43, 14 + k), k == 0 ? 0x49 : 0x01) << "entry " << k + 1;
        EXPECT_EQ(screen_attr(snap, 74, 14 + k), k == 0 ? 0x49 : 0x01) << "entry " << k + 1;
    }
    EXPECT_EQ(snap["cursor_shape"], nlohmann::json::array({0x20, 0x20}));
}

std::string keys_to_open(const SubScreen& s) {
    return s.parent == &main_screen ? s.screen.open : std::string(configuration.open) + " " + s.screen.open;
}
}  // namespace

using MenuScreens = MagazineRun;

TEST_F(MenuScreens, MainScreenPanelAndMarquee) {
    ScratchDir::write("mq-03.cfg", {41, 0, 0});
    ScenarioRun r = run("snap Enter Esc snap Esc", {"--heap-kb", "300"});
    ASSERT_EQ(r.snapshots.size(), 3u);
    const auto& s = r.snapshots[0];
    expect_screen(s, main_screen);

    const std::vector<std::string> panel = {
        "You have run Moonquill 42 times",
        "Music: Underwater (c) Ostervanne",
        "Fading : off / Font : Medieval",
        "Memory free: 307200 bytes",  // the whole heap: no music without a sound configuration
        "MoonQuill Issue #3 08/04/1997",
        "",
        "MoonQuill (c) 1997 Selenite & Grey Owl",
    };
    for (int k = 0; k < 7; ++k) EXPECT_EQ(screen_text(s, 1, 15 + k, 41), padded(panel[std::size_t(k)], 41));
    // Cyan words, light cyan values, a light blue slash.
    struct Colour {
        int x, y, attr;
    } colours[] = {{1, 15, 0x03},  {24, 15, 0x0B}, {25, 15, 0x0B}, {26, 15, 0x03}, {1, 16, 0x03},
                   {8, 16, 0x0B},  {1, 17, 0x03},  {10, 17, 0x0B}, {13, 17, 0x09}, {16, 17, 0x03},
                   {23, 17, 0x0B}, {1, 18, 0x03},  {14, 18, 0x0B}, {1, 19, 0x03},  {1, 21, 0x03}};
    for (const Colour& c : colours) EXPECT_EQ(screen_attr(s, c.x, c.y), c.attr) << c.x << "," << c.y;

    // The marquee's first write started at column 42 and the text wipes its
    // own trail: nothing of it is left right of where it stops.
    EXPECT_EQ(screen_text(s, 57, 23, 20), std::string(20, ' '));
    EXPECT_EQ(screen_attr(s, 22, 23), 0x08);
    // Coming back from the magazine screen: its marquee (13 steps) and the
    // main one (20 steps) again, 12 ms a step.
    const int ms = r.snapshots[1]["t_ms"].get<int>() - r.snapshots[0]["t_ms"].get<int>();
    EXPECT_NEAR(ms, (13 + 20) * 12, 1);
    expect_screen(r.snapshots[1], main_screen);
}

TEST_F(MenuScreens, EverySubScreenIsLeftByEscDotDotAndFillerEntries) {
    for (const SubScreen& sub : sub_screens) {
        SCOPED_TRACE(sub.screen.name);
        const std::string open = keys_to_open(sub);
        // From the sub-screen back to the main screen's Esc.
        const std::string home = sub.parent == &main_screen ? "" : " Esc";
        std::string keys = open + " snap Esc snap" + home + " " + open + " End Enter snap" + home;
        if (sub.filler) {
            keys += " " + open;
            for (int k = 1; k < sub.filler; ++k) keys += " Down";
            keys += " Enter snap" + home;
        }
        ScenarioRun r = run(keys + " Esc");
        ASSERT_EQ(r.snapshots.size(), sub.filler ? 5u : 4u);
        expect_screen(r.snapshots[0], sub.screen);
        expect_screen(r.snapshots[1], *sub.parent);
        expect_screen(r.snapshots[2], *sub.parent);
        if (sub.filler) expect_screen(r.snapshots[3], *sub.parent);
    }
}

TEST_F(MenuScreens, FadingToggleShowsTheScreenAgainWithItsNewValue) {
    ScenarioRun r = run("End Enter snap Down Down Enter snap Down Down Enter snap Down Down Enter Esc Esc");
    ASSERT_EQ(r.snapshots.size(), 4u);
    const std::string font = " / Font : Medieval";
    EXPECT_EQ(screen_text(r.snapshots[0], 1, 17, 30), "Fading : off" + font);
    EXPECT_EQ(screen_text(r.snapshots[1], 1, 17, 29), "Fading : on" + font);
    EXPECT_EQ(screen_text(r.snapshots[2], 1, 17, 30), "Fading : off" + font);
    for (int k = 0; k < 3; ++k) expect_screen(r.snapshots[std::size_t(k)], configuration);

    // Shown with fading on it starts black and takes 64 retraces (the first
    // one may come at once) to come back to the same colours; with fading
    // off only the marquee takes time.
    const auto t = [&](int k) { return r.snapshots[std::size_t(k)]["t_ms"].get<int>(); };
    const int marquee_ms = (39 - 24) * 12, frame_ms = 1000 / 70;
    EXPECT_GE(t(1) - t(0), marquee_ms + 63 * frame_ms);
    EXPECT_LE(t(1) - t(0), marquee_ms + 65 * frame_ms);
    EXPECT_NEAR(t(2) - t(1), marquee_ms, 1);
    EXPECT_EQ(r.snapshots[1]["dac"], r.snapshots[0]["dac"]);
    // Toggled three times: on, and saved so at the end.
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (std::vector<std::uint8_t>{1, 1, 0}));
}

TEST_F(MenuScreens, ChoicesShowTheirEffectOnThePanel) {
    const std::string config = configuration.open;
    // Sky leaves the music screen; silence shows it again.
    ScenarioRun r = run(config + " Down Enter Down Enter snap Down Enter Down Down Down Enter snap Esc Esc Esc");
    ASSERT_EQ(r.snapshots.size(), 3u);
    expect_screen(r.snapshots[0], configuration);
    EXPECT_EQ(screen_text(r.snapshots[0], 1, 16, 24), "Music: Sky (c) Unknown  ");
    expect_screen(r.snapshots[1], sub_screens.back().screen);
    EXPECT_EQ(screen_text(r.snapshots[1], 1, 16, 26), "Music: Silence (z) sshh   ");

    // The built-in font shows the font screen again in that font.
    r = run(config + " Enter snap Up Up Enter snap Esc Esc Esc");
    ASSERT_EQ(r.snapshots.size(), 3u);
    const Screen& font = sub_screens[7].screen;
    expect_screen(r.snapshots[1], font);
    EXPECT_EQ(screen_text(r.snapshots[1], 1, 17, 28), "Fading : off / Font : Normal");
    EXPECT_NE(r.snapshots[1]["charset"], r.snapshots[0]["charset"]);
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (std::vector<std::uint8_t>{2, 0, 6}));
}

TEST_F(MenuScreens, EveryArticleOpensAndItsScreenIsShownAgainAfterwards) {
    for (const SubScreen& sub : sub_screens) {
        if (!sub.articles) continue;
        SCOPED_TRACE(sub.screen.name);
        std::string keys = sub.screen.open;
        for (int k = 0; k < sub.articles; ++k) {
            for (int down = 0; down < k; ++down) keys += " Down";
            // The viewer takes a key typed ahead while it loads, and throws one
            // away when it ends: the waits keep the script from typing ahead.
            keys += " Enter wait:300 snap Esc wait:10 snap";
        }
        ScenarioRun r = run(keys + " Esc Esc");
        ASSERT_EQ(r.snapshots.size(), std::size_t(2 * sub.articles + 1));
        for (int k = 0; k < sub.articles; ++k) {
            SCOPED_TRACE(sub.screen.labels[std::size_t(k)]);
            const auto& article = r.snapshots[std::size_t(2 * k)];
            EXPECT_EQ(ScenarioRun::row(article, 1).find("is missing from"), std::string::npos);
            EXPECT_NE(ScenarioRun::row(article, 1) + ScenarioRun::row(article, 2), std::string(160, ' '));
            expect_screen(r.snapshots[std::size_t(2 * k + 1)], sub.screen);
        }
    }
}

// Opening and leaving screens over 10,000 times in one run: the heap ends where
// it began and the run takes no time worth mentioning.
TEST_F(MenuScreens, TenThousandOpeningsKeepMemoryFlat) {
    std::ofstream keys("keys.txt");
    keys << "snap\n";
    for (int k = 0; k < 3334; ++k) keys << "Enter Esc End Enter Enter Esc Esc\n";  // magazine, configuration, font
    keys << "snap Esc\n";
    keys.close();
    auto started = std::chrono::steady_clock::now();
    ScenarioRun r = run("", {"--keys-file", dir.path() + "/keys.txt"});
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(r.snapshots.size(), 3u);
    EXPECT_EQ(r.snapshots[0]["heap_free"], r.snapshots[1]["heap_free"]);
    EXPECT_EQ(r.snapshots[0]["rows"], r.snapshots[1]["rows"]);
    RecordProperty("wall_seconds", std::to_string(seconds));
}
