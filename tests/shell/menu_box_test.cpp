// The menu box: its ring of entries, the keys that move through it, how it
// draws, and that it gives its entries back to the heap.
#include "zine/shell/menu_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory.h"
#include "tests/shell/probe_host.h"
#include "tests/support/zine_state_fixture.h"

namespace {
constexpr int up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00, home = 0x4700, end = 0x4F00, page_up = 0x4900,
              page_down = 0x5100, enter = 13, esc = 27;

class MenuBoxTest : public ZineTest {
protected:
    // Runs before the base fixture is torn down, so the console and the heap still exist. The
    // position and width are arbitrary; only the release of the old entries matters.
    ~MenuBoxTest() override { menu_box_init(con, box, 2, 2, 1); }  // give the entries back

    // May be called repeatedly on the same box, since menu_box_init drops the earlier entries
    // first. The default width of 140 is more than a box can have and comes out as 32 at column
    // 43.
    void fill(std::initializer_list<const char*> labels, int x = 43, int y = 14, int width = 140) {
        menu_box_init(con, box, std::int16_t(x), std::int16_t(y), std::int16_t(width));
        for (const char* l : labels) menu_box_add(con, box, l);
    }
    // The rows (from the box's y) whose label is drawn highlighted.
    std::vector<int> highlighted_rows() const {
        // Looks only at the first label column of each row; 0x49 is the highlight's attribute.
        std::vector<int> rows;
        for (int r = box.y; r < box.y + box.count; ++r)
            if (attr_at(box.x, r) == 0x49) rows.push_back(r);
        return rows;
    }

    MenuBox box;
    ProbeHost host{m};
};
}  // namespace

TEST_F(MenuBoxTest, WidthIsClampedAndEveryLabelPaddedOrCutToIt) {
    struct Case {
        int x, requested;
        const char* label;
        // Two limits apply. At x 60 the 32 asked for becomes 80 - 60 = 20, which puts the right
        // frame line in column 80. At x 43 there would be room for 37, but the width stops at 32.
        int width;
        std::string stored;
    } cases[] = {
        {43, 140, "   ..\\", 32, "   ..\\" + std::string(26, ' ')},
        {43, 140, "0123456789abcdefghijklmnopqrstuvwxyzABCD", 32, "0123456789abcdefghijklmnopqrstuv"},
        {60, 32, "0123456789abcdefghijklmnopqrst", 20, "0123456789abcdefghij"},
        {10, 5, "abc", 5, "abc  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fill({c.label}, c.x, 14, c.requested);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.first->text(), c.stored);
    }
}

TEST_F(MenuBoxTest, EntriesFormARingInTheOrderAdded) {
    fill({"one", "two", "three"}, 43, 14);
    const MenuItem* a = box.first;
    ASSERT_EQ(box.count, 3);
    EXPECT_EQ(a->next->next->next, a);
    EXPECT_EQ(a->prev->prev->prev, a);
    EXPECT_EQ(a->prev->ordinal, 3);
    int k = 1;
    // The ring has no null end, so the counter stops the walk, not the pointer.
    for (const MenuItem* it = a; k <= 3; it = it->next, ++k) {
        EXPECT_EQ(it->ordinal, k);
        EXPECT_EQ(it->x, 43);
        EXPECT_EQ(it->y, 14 + k - 1);
        EXPECT_EQ(it->next->prev, it);
    }
    // A single entry is its own neighbour on both sides, which is why moving through a box of one
    // stays put.
    fill({"alone"});
    EXPECT_EQ(box.first->next, box.first);
    EXPECT_EQ(box.first->prev, box.first);
}

TEST_F(MenuBoxTest, KeysMoveRoundTheRingAndEnterOrEscEndsTheRun) {
    struct Case {
        const char* name;
        int entries;
        std::vector<int> keys;
        // The ordinal of the chosen entry, counted from 1, which leaves 0 free to mean Esc.
        int result;
    } cases[] = {
        {"one entry stays put", 1, {up, down, left, right, home, end, enter}, 1},
        {"up from the first wraps to the last", 3, {up, enter}, 3},
        {"left wraps like up", 3, {left, enter}, 3},
        {"end then down wraps to the first", 3, {end, down, enter}, 1},
        {"right moves like down", 3, {right, enter}, 2},
        {"home goes back to the first", 3, {down, down, home, enter}, 1},
        {"down twice then up", 3, {down, down, up, enter}, 2},
        {"other keys change nothing", 3, {page_up, page_down, 'a', '5', ' ', 9, down, enter}, 2},
        {"esc answers 0 wherever the highlight is", 3, {down, esc}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"first", "second", "third"});
        if (c.entries == 1) fill({"only"});
        // Every list ends in Enter or Esc, so the run uses up its keys and none spill into the
        // next case.
        for (int k : c.keys) host.type({k});
        EXPECT_EQ(menu_box_run(con, box), c.result);
    }
}

TEST_F(MenuBoxTest, DrawsItsFrameAndExactlyOneHighlightWhileWaiting) {
    move_cursor(con, 7, 3);
    set_text_attribute(con, 0x09);  // the frame takes the attribute current when the box is drawn
    fill({"   alpha", "   beta", "   ..\\"}, 43, 14);
    std::vector<std::vector<int>> seen;
    // Taken at each wait, before the key is read: the first sample is the opening state, and the
    // fourth, after three Downs, is back on row 14.
    host.on_key_wait = [&](Machine&) { seen.push_back(highlighted_rows()); };
    host.type({down, down, down, enter});
    EXPECT_EQ(menu_box_run(con, box), 1);

    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{14}, {15}, {16}, {14}}));
    // When the run ends the last highlight is painted over, the attribute stays at the plain
    // label's 01, and the cursor is back where it stood before the box was drawn.
    EXPECT_TRUE(highlighted_rows().empty());
    EXPECT_EQ(text_attribute(con), 0x01);
    EXPECT_EQ(cursor_x(con), 7);
    EXPECT_EQ(cursor_y(con), 3);

    // Frame: columns 42-75, rows 13-17; labels fill columns 43-74 of rows 14-16.
    EXPECT_EQ(char_at(42, 13), 0xDA);
    EXPECT_EQ(char_at(75, 13), 0xBF);
    EXPECT_EQ(char_at(42, 17), 0xC0);
    // The frame lies just outside the labels: the right line is at 43 + 32 = 75, the bottom one at
    // 14 + 3 = 17.
    EXPECT_EQ(char_at(75, 17), 0xD9);
    for (int x = 43; x <= 74; ++x) {
        EXPECT_EQ(char_at(x, 13), 0xC4);
        EXPECT_EQ(char_at(x, 17), 0xC4);
    }
    for (int y = 14; y <= 16; ++y) {
        EXPECT_EQ(char_at(42, y), 0xB3);
        EXPECT_EQ(char_at(75, y), 0xB3);
        EXPECT_EQ(attr_at(42, y), 0x09);
        EXPECT_EQ(attr_at(74, y), 0x01);  // the highlight bar of a short label is as wide as the rest
    }
    EXPECT_EQ(attr_at(42, 13), 0x09);
    // Columns count from 1 but the string from 0, so index 42 is column 43.
    EXPECT_EQ(row_text(16).substr(42, 32), "   ..\\" + std::string(26, ' '));
    EXPECT_EQ(char_at(76, 14), ' ');
}

TEST_F(MenuBoxTest, ABoxIsRunAgainFromItsFirstEntry) {
    fill({"first", "second", "third"});
    // One queue serves both runs: the first takes the keys up to Esc with the highlight on the
    // third entry, the second only Enter. Had the position been kept, it would answer 3.
    host.type({down, down, esc, enter});
    EXPECT_EQ(menu_box_run(con, box), 0);
    EXPECT_EQ(menu_box_run(con, box), 1);
}

TEST_F(MenuBoxTest, InitialisingAgainGivesEveryEntryBackToTheHeap) {
    const std::size_t free_before = m.heap.free_bytes();
    for (int pass = 0; pass < 10000; ++pass) {
        fill({"a", "b", "c", "d", "e", "f", "g", "h"});
        // One heap block per entry. If a pass kept even one old entry, the next count would be 9
        // and the test would stop there.
        ASSERT_EQ(m.heap.blocks(), 8u);
    }
    menu_box_init(con, box, 43, 14, 140);
    EXPECT_EQ(m.heap.blocks(), 0u);
    EXPECT_EQ(m.heap.free_bytes(), free_before);
    EXPECT_EQ(box.count, 0);
    EXPECT_EQ(box.first, nullptr);
}

TEST_F(MenuBoxTest, AnEntryTheHeapCannotHoldIsLeftOut) {
    set_memory_policy_report(con);  // as the magazine does at start-up
    fill({"first"});
    // Leaves too little room for another entry, so the next add has to fail.
    void* rest = m.heap.allocate(m.heap.free_bytes() - 8);
    ASSERT_NE(rest, nullptr);
    menu_box_add(con, box, "second");
    EXPECT_EQ(box.count, 1);
    // The failed add must not touch the links: the only entry still points at itself.
    EXPECT_EQ(box.first->next, box.first);
    m.heap.release(rest);
    menu_box_add(con, box, "third");
    EXPECT_EQ(box.count, 2);
    // Ordinals follow the entries really in the box, so "third" gets 2 and the refused entry
    // leaves no gap.
    EXPECT_EQ(box.first->next->ordinal, 2);

    // Empties the box before the heap is used up, so that the refused entry would have been the
    // first and the ring stays empty.
    menu_box_init(con, box, 43, 14, 140);
    rest = m.heap.allocate(m.heap.free_bytes());
    menu_box_add(con, box, "none");
    // No key is queued in this test, so the run has to answer without waiting for one.
    EXPECT_EQ(menu_box_run(con, box), 0);  // nothing to choose from, no key read
    m.heap.release(rest);
}
