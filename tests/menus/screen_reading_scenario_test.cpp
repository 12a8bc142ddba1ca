// What the browser reads off the screen for touch and screen readers, on
// the real screens of both programs: the menu box with its bar, and the
// competition's input field with the caret.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/browser/screen_reading.h"
#include "tests/menus/screen_test_support.h"

namespace {
ScreenReading read(const nlohmann::json& snap) {
    std::vector<ScreenCell> cells(80 * 25);
    for (int r = 1; r <= 25; ++r) {
        const std::string row = screen_row(snap, r);
        for (int x = 1; x <= 80; ++x)
            cells[std::size_t((r - 1) * 80 + x - 1)] = {std::uint8_t(row[std::size_t(x - 1)]),
                                                        std::uint8_t(screen_attr(snap, x, r))};
    }
    return read_screen(cells.data(), snap["cursor"][0].get<int>() - 1, snap["cursor"][1].get<int>() - 1);
}

struct MenuCase {
    const char* name;
    std::string keys;
    int entries;
    int highlighted;  // 1-based entry
};
}  // namespace

using ScreenReadingOnScreens = MagazineRun;

TEST_F(ScreenReadingOnScreens, TheMenuBoxAndItsBarOnEveryKindOfMenu) {
    const MenuCase cases[] = {
        {"main menu", "", 8, 1},
        {"main menu, bar moved", "Down Down", 8, 3},
        {"main menu, bar wrapped", "Up", 8, 8},
        {"articles", "Down Enter wait:1500", 7, 1},
        {"lists, two entries", "End Up Up Up Enter wait:1500 Down", 2, 2},
        {"configuration", "End Enter wait:1500", 4, 1},
        {"fonts", "End Enter wait:1500 Enter wait:1500 End", 8, 8},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioRun r = run_headless(ZINE_BIN, dir.path(), "wait:1500 " + c.keys + " wait:500 snap Ctrl-Break");
        ASSERT_FALSE(r.snapshots.empty());
        const ScreenReading s = read(r.snapshots[0]);
        ASSERT_TRUE(s.menu.found);
        // The box of every menu screen: columns 43-74, entries from row 14.
        EXPECT_EQ(s.menu.left, 42);
        EXPECT_EQ(s.menu.right, 73);
        EXPECT_EQ(s.menu.first_row, 13);
        EXPECT_EQ(s.menu.rows, c.entries);
        EXPECT_EQ(s.menu.highlighted, 13 + c.highlighted - 1);
        EXPECT_FALSE(s.field.found);
    }
}

TEST_F(ScreenReadingOnScreens, TheCompetitionsFieldFollowsTheCaretAndNoMenuIsSeenWhereThereIsNone) {
    ScenarioRun r =
        run("wait:1500 End Up Enter wait:500 snap \"nlh\" snap Enter \"old trapper\" snap Left Left snap "
            "Enter Enter Enter Enter wait:500 snap Enter wait:1500 Down Enter wait:1500 Down Down Down "
            "Enter wait:500 snap Esc wait:1500 Esc wait:1500 Esc");
    ASSERT_EQ(r.snapshots.size(), 7u);
    const FieldReading first = read(r.snapshots[0]).field;
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.row, 9);
    EXPECT_EQ(first.first, 40);
    EXPECT_EQ(first.length, 9);
    EXPECT_EQ(first.caret, 40);
    EXPECT_EQ(read(r.snapshots[1]).field.caret, 43);
    // A full field: the caret stands after its last cell.
    const FieldReading full = read(r.snapshots[2]).field;
    EXPECT_TRUE(full.found);
    EXPECT_EQ(full.row, 10);
    EXPECT_EQ(full.first, 49);
    EXPECT_EQ(full.length, 11);
    EXPECT_EQ(full.caret, 60);
    EXPECT_EQ(read(r.snapshots[3]).field.caret, 58);
    for (std::size_t i : {0u, 1u, 2u, 3u}) EXPECT_FALSE(read(r.snapshots[i]).menu.found) << i;
    // The result waits for a key; an open article shows neither.
    const ScreenReading article = read(r.snapshots[5]);
    EXPECT_FALSE(article.menu.found);
    EXPECT_FALSE(article.field.found);
}

TEST(SetupScreenReading, TheChoiceListsAreMenusToo) {
    ScratchDir dir;
    copy_magazine_files(dir.path());
    // The main list, then the card list, and its bar moved down twice.
    ScenarioRun r = run_headless(SETUP_BIN, dir.path(), "snap Enter snap Down Down snap Ctrl-Break");
    ASSERT_EQ(r.snapshots.size(), 4u) << r.err;
    std::vector<ScreenReading> s;
    for (std::size_t i = 0; i < 3; ++i) {
        s.push_back(read(r.snapshots[i]));
        ASSERT_TRUE(s.back().menu.found) << i;
        EXPECT_FALSE(s.back().field.found) << i;
    }
    EXPECT_EQ(s[0].menu.highlighted, s[0].menu.first_row);
    EXPECT_NE(s[1].menu.first_row, s[0].menu.first_row);  // another box
    EXPECT_EQ(s[2].menu.highlighted, s[1].menu.highlighted + 2);
}
