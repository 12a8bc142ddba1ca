// The setup program's drawing primitives and the choice list loop, on an
// emulated machine with virtual time.
#include "setup/choice_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/frame_clock.h"
#include "setup/screen_drawing.h"
#include "setup/setup_lists.h"
#include "tests/support/machine_fixture.h"

namespace {
// Cell access in the setup program's own 0-based coordinates.
std::uint8_t ch0(const Machine& m, int x, int y) { return m.text.bytes[std::size_t((y * 80 + x) * 2)]; }
// A cell is two bytes, character first and attribute second: column 5 of row 2 has its attribute
// at (2 * 80 + 5) * 2 + 1 = 331.
std::uint8_t at0(const Machine& m, int x, int y) { return m.text.bytes[std::size_t((y * 80 + x) * 2 + 1)]; }

class DrawingTest : public MachineTest {
protected:
    // Starts from dots in attribute 0x02, so a cell that a drawing call leaves alone can be told
    // from one it blanks.
    DrawingTest() { fill_rect(con, 0, 0, 79, 24, '.', 0x02); }
    // The characters of row y from column x1 to x2.
    std::string cells(int x1, int x2, int y) const {
        std::string s;
        for (int x = x1; x <= x2; ++x) s += char(ch0(m, x, y));
        return s;
    }
};
}  // namespace

TEST_F(DrawingTest, FillRectCoversItsCellsOnlyAndIgnoresReversedRectangles) {
    // Both corners belong to the rectangle: columns 3-5 of rows 1-2. The reads below take one more
    // column on each side and one more row to catch an overrun.
    fill_rect(con, 3, 1, 5, 2, 'x', 0x4F);
    EXPECT_EQ(cells(2, 6, 1), ".xxx.");
    EXPECT_EQ(cells(2, 6, 2), ".xxx.");
    EXPECT_EQ(cells(2, 6, 3), ".....");
    EXPECT_EQ(at0(m, 5, 2), 0x4F);
    EXPECT_EQ(at0(m, 6, 2), 0x02);

    fill_rect(con, 5, 0, 4, 0, 'y', 0x4F);  // last column before the first
    fill_rect(con, 0, 5, 0, 4, 'y', 0x4F);  // last row before the first
    EXPECT_EQ(cells(0, 79, 0), std::string(80, '.'));
    EXPECT_EQ(cells(0, 79, 4), std::string(80, '.'));
}

TEST_F(DrawingTest, FramesBlankTheirInsideAndTwoRowFramesHaveNoMiddle) {
    // Five columns by four rows leave an inside of 3 by 2, which must come out as spaces and not
    // as the dots underneath.
    draw_frame(con, 10, 5, 14, 8, single_frame, 0x1F);
    EXPECT_EQ(cells(10, 14, 5), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(cells(10, 14, 6), "\xB3   \xB3");
    EXPECT_EQ(cells(10, 14, 7), "\xB3   \xB3");
    EXPECT_EQ(cells(10, 14, 8), "\xC0\xC4\xC4\xC4\xD9");
    for (int y = 5; y <= 8; ++y)
        for (int x = 10; x <= 14; ++x) EXPECT_EQ(at0(m, x, y), 0x1F);
    EXPECT_EQ(cells(9, 15, 9), ".......");

    // Rows 10 and 11 are both borders, so no side pieces may appear; row 12 shows that none
    // slipped below.
    draw_frame(con, 20, 10, 22, 11, double_frame, 0x4F);
    EXPECT_EQ(cells(20, 22, 10), "\xC9\xCD\xBB");
    EXPECT_EQ(cells(20, 22, 11), "\xC8\xCD\xBC");
    EXPECT_EQ(cells(20, 22, 12), "...");

    // A frame one row high or one column wide has a negative inside: nothing is drawn.
    draw_frame(con, 30, 3, 35, 3, single_frame, 0x1F);
    draw_frame(con, 40, 3, 40, 6, single_frame, 0x1F);
    // Columns 28-42 take in the top row of both degenerate frames and the cells around them.
    EXPECT_EQ(cells(28, 42, 3), std::string(15, '.'));
}

TEST_F(DrawingTest, TheFixedScreen) {
    draw_setup_screen(con);
    EXPECT_EQ(ch0(m, 0, 3), 178);
    EXPECT_EQ(at0(m, 79, 23), 0x07);
    EXPECT_EQ(cells(0, 79, 0), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(cells(26, 51, 1), " Moonquill #3 Sound Setup ");
    EXPECT_EQ(ch0(m, 0, 1), 0xBA);
    EXPECT_EQ(at0(m, 40, 1), 0x4F);
    // The end column comes from the length of the credit line, so a new text needs no change here
    // as long as it still starts at column 21.
    EXPECT_EQ(cells(21, 21 + int(std::strlen(setup_credit_line)) - 1, 24), setup_credit_line);
    EXPECT_EQ(ch0(m, 0, 24), ' ');
    // Both ends of the bottom row carry the bar's colour, even where the credit text does not
    // reach.
    EXPECT_EQ(at0(m, 0, 24), 0x1F);
    EXPECT_EQ(at0(m, 79, 24), 0x1F);
}

// Every list of the program, centred by the width of its longest text.
TEST(ChoiceListBox, BoxPlacesOfTheSixLists) {
    SetupLists l = initial_setup_lists();
    struct Case {
        const ChoiceList& list;
        ChoiceBox box;
    } cases[] = {
        {l.main, {29, 10, 49, 13}}, {l.card, {27, 8, 51, 15}}, {l.port, {28, 7, 50, 16}},
        {l.irq, {28, 7, 50, 16}},   {l.dma, {27, 10, 52, 14}}, {l.rate, {27, 7, 52, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.title);
        // The box is the longest text plus 6 wide and the entry count plus 2 high, centred on 80
        // by 25 with halves rounded down. For the main menu that is 15 + 6 = 21 columns from (80 -
        // 21) / 2 = 29, and 4 rows from (25 - 4) / 2 = 10.
        ChoiceBox b = choice_list_box(c.list);
        EXPECT_EQ(b.x1, c.box.x1);
        EXPECT_EQ(b.y1, c.box.y1);
        EXPECT_EQ(b.x2, c.box.x2);
        EXPECT_EQ(b.y2, c.box.y2);
    }
    // One entry and an odd leftover: the box leans left and up.
    ChoiceList tiny{"ab", 0, {"x"}};
    ChoiceBox b = choice_list_box(tiny);
    EXPECT_EQ(b.x1, 36);  // w = 8
    EXPECT_EQ(b.x2, 43);
    EXPECT_EQ(b.y1, 11);  // h = 3
    EXPECT_EQ(b.y2, 13);
}

TEST_F(DrawingTest, ListBoxCentresTitleAndEntriesAndBarsTheCurrentOne) {
    ChoiceList list{" Main Menu ", 1, {"Select Hardware", "Save and Exit"}};
    draw_choice_list(con, list);
    // The inside is 19 wide: the 11 characters of the title leave 4 border pieces on each side,
    // and the entries of 15 and 13 leave 2 and 3 blanks.
    EXPECT_EQ(cells(29, 49, 10), "\xDA\xC4\xC4\xC4\xC4 Main Menu \xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(cells(29, 49, 11), "\xB3  Select Hardware  \xB3");
    EXPECT_EQ(cells(29, 49, 12), "\xB3   Save and Exit   \xB3");
    EXPECT_EQ(at0(m, 31, 11), 0x1F);
    EXPECT_EQ(at0(m, 29, 12), 0x1F);
    // The bar fills the inside from border to border, not just the text, while columns 29 and 49
    // keep the frame's colour. KeyByKeyHost relies on this when it looks for the bar in the first
    // inside column.
    for (int x = 30; x <= 48; ++x) EXPECT_EQ(at0(m, x, 12), 0x71) << x;
    EXPECT_EQ(at0(m, 49, 12), 0x1F);
    EXPECT_EQ(cells(28, 50, 14), std::string(23, '.'));
}

namespace {
// Types one key each time the program reads an empty keyboard, and notes
// what the screen showed at that moment: the bar's row inside a list box,
// and whether the retrace had just begun. Before each key the box is
// scribbled over, so a key read without a redraw shows up.
class KeyByKeyHost : public MachineHost {
public:
    struct Seen {
        // Counted from the first entry, so it compares directly with the list's current index.
        int bar_row;  // -1: no bar drawn
        bool in_retrace;
        std::uint64_t frame;
    };
    KeyByKeyHost(std::vector<int> keys, ChoiceBox box) : keys_(std::move(keys)), box_(box) {}

    void keyboard_empty(Machine& m, bool) override {
        // Out of keys: stopping the machine keeps a list loop that failed to end from waiting for
        // ever.
        if (next_ >= keys_.size()) {
            m.request_stop();
            return;
        }
        int bar = -1;
        // Looks at the first inside column of each entry row, leaving out the two border rows.
        for (int y = box_.y1 + 1; y < box_.y2; ++y)
            if (at0(m, box_.x1 + 1, y) == 0x71) bar = y - box_.y1 - 1;
        // Must come before the scribbling below, which would wipe out the bar being noted.
        seen.push_back({bar, frame_clock::in_retrace(m.now_ns()), m.frame()});
        for (int y = box_.y1; y <= box_.y2; ++y)
            for (int x = box_.x1; x <= box_.x2; ++x) m.text.bytes[std::size_t((y * 80 + x) * 2 + 1)] = 0;
        // One key for each empty read makes the loop come back here between keys, so each key gets
        // its own record of the screen.
        int k = keys_[next_++];
        m.keyboard.push(k >= 0x100 ? KeyStroke{0, std::uint8_t(k >> 8)} : KeyStroke{std::uint8_t(k), 0});
    }

    std::vector<Seen> seen;

private:
    std::vector<int> keys_;
    std::size_t next_ = 0;
    ChoiceBox box_;
};

// Extended keys have the scan code in the high byte, as the host's push expects: 0x4800 becomes
// scan code 0x48 with character 0.
constexpr int up = 0x4800, down = 0x5000, enter = 13, esc = 27;

struct ListRun {
    bool escaped;
    std::uint16_t index;
    // One entry for each key, noted before that key acts; the closing Enter or Esc has one too.
    std::vector<int> bar_rows;
    bool all_in_retrace = true;
    bool one_frame_per_key = true;  // each draw in the retrace that follows the previous one
};

// The list is taken by value, so the run moves its own copy and the caller's list keeps its
// starting index for other cases.
ListRun run_with_keys(Console& con, ChoiceList list, std::vector<int> keys) {
    Machine& m = con.machine;
    // The host needs the box before the loop starts, and moving the bar does not change it, since
    // the size depends on the texts and their number.
    KeyByKeyHost host(std::move(keys), choice_list_box(list));
    m.host = &host;
    // Value initialisation keeps the two flags at their default of true; a single bad draw then
    // clears them.
    ListRun r{};
    // run_choice_list returns false when the user leaves with Esc.
    r.escaped = !run_choice_list(con, list);
    m.host = nullptr;
    r.index = list.current;
    for (std::size_t i = 0; i < host.seen.size(); ++i) {
        const auto& s = host.seen[i];
        r.bar_rows.push_back(s.bar_row);
        r.all_in_retrace = r.all_in_retrace && s.in_retrace;
        // A gap of two frames would mean a missed retrace, and the same frame twice a redraw that
        // did not wait. The first draw has nothing before it to compare with.
        if (i > 0 && s.frame != host.seen[i - 1].frame + 1) r.one_frame_per_key = false;
    }
    return r;
}
}  // namespace

TEST_F(MachineTest, ChoiceListRedrawsAtTheRetraceBeforeEveryKeyAndStopsAtBothEnds) {
    SetupLists l = initial_setup_lists();
    struct Case {
        const char* name;
        ChoiceList list;
        std::vector<int> keys;
        bool escaped;
        std::uint16_t index;
        std::vector<int> bar_rows;
    } cases[] = {
        {"Up on the first entry", l.main, {up, up, enter}, false, 0, {0, 0, 0}},
        {"Down on the last of two", l.main, {down, down, 'x', enter}, false, 1, {0, 1, 1, 1}},
        {"Down on the eighth slot",
         l.port,
         {down, down, down, down, down, down, down, down, enter},
         false,
         7,
         {1, 2, 3, 4, 5, 6, 7, 7, 7}},
        {"Down past a list of six", l.card, {down, down, down, down, down, enter}, false, 5, {1, 2, 3, 4, 5, 5}},
        {"Esc takes back the moves", l.rate, {down, down, esc}, true, 2, {2, 3, 4}},
        {"other keys change nothing", l.dma, {'a', 0x4B00, 0x4700, ' ', up, enter}, false, 0, {1, 1, 1, 1, 1, 0}},
    };
    // The bar rows lag one key behind the moves. In the Esc case the rate list starts at 2, the
    // two Downs show 3 and 4, and the index is 2 again after Esc.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListRun r = run_with_keys(con, c.list, c.keys);
        EXPECT_EQ(r.escaped, c.escaped);
        EXPECT_EQ(r.index, c.index);
        EXPECT_EQ(r.bar_rows, c.bar_rows);
        EXPECT_TRUE(r.all_in_retrace);
        EXPECT_TRUE(r.one_frame_per_key);
    }
}

TEST(SetupRecord, ListIndexesBecomeTheRecordWithTheRateLimitOfTheSlowCards) {
    SetupLists l = initial_setup_lists();
    SoundCardConfig first = config_from_lists(l);
    EXPECT_EQ(first.card_type, 1);
    EXPECT_EQ(first.port, 0x220);
    EXPECT_EQ(first.irq, 7);
    EXPECT_EQ(first.dma, 1);
    EXPECT_EQ(first.rate, 16000);

    const std::uint8_t irqs[] = {2, 3, 5, 7, 10, 11, 12, 15};
    // Port and IRQ both have eight entries, so one index walks both lists. Ports rise evenly from
    // 0x210 to 0x280, while the IRQ numbers have gaps and need a table.
    for (std::uint16_t i = 0; i < 8; ++i) {
        l.port.current = i;
        l.irq.current = i;
        SoundCardConfig c = config_from_lists(l);
        EXPECT_EQ(c.port, 0x210 + 0x10 * i);
        EXPECT_EQ(c.irq, irqs[i]);
    }
    const std::uint8_t dmas[] = {0, 1, 3};
    for (std::uint16_t i = 0; i < 3; ++i) {
        l.dma.current = i;
        EXPECT_EQ(config_from_lists(l).dma, dmas[i]);
    }

    const std::uint16_t rates[] = {8000, 12000, 16000, 20000, 22000, 28000, 36000, 44100};
    for (std::uint16_t card = 0; card < 6; ++card)
        for (std::uint16_t i = 0; i < 8; ++i) {
            l.card.current = card;
            l.rate.current = i;
            SoundCardConfig c = config_from_lists(l);
            // Card types 1 and 3 are held to 22050: 28000, 36000 and 44100 come down to it, but
            // 22000 lies below and stays.
            bool limited = (card == 1 || card == 3) && rates[i] >= 22050;
            EXPECT_EQ(c.card_type, card);
            EXPECT_EQ(c.reserved, 0);
            EXPECT_EQ(c.rate, limited ? 22050 : rates[i]) << "card " << card << " rate " << rates[i];
        }
}
