/*
 * Checks article scrolling at two levels. A table and a friction run drive scroll_frame alone on a
 * ScrollState, without a machine. The ViewerTest cases run view_article on the emulated machine
 * with a library file they write first; in most of them a host feeds keys in at chosen frames and
 * records the display start of each frame. A key pushed when frame n begins shows its effect in
 * frame n + 1, which is why the expected indexes sit one past the key's frame.
 */
#include "zine/reader/viewer.h"

#include <gtest/gtest.h>

#include <map>

#include "console/console.h"
#include "tests/reader/reader_fixture.h"

namespace {

// Puts a scan code in the high byte, the form in which FrameHost tells extended keys from plain
// characters.
constexpr int ext(int scan) { return scan * 0x100; }

// Rules of one frame of the scroll loop, case by case.
struct FrameCase {
    const char* name;
    // In scan lines, 16 to a text row.
    std::int32_t position;
    int velocity;
    // Frames counted since the last friction step; starting at 2 makes this frame the third, which
    // slows the motion by 1.
    int frame_counter;
    // Plain character and scan code; 0 means no such key, and a case sets at most one of them.
    int last_key, extended;
    std::uint16_t highest_row;
    std::int32_t want_position;
    int want_velocity;
};

// The lowest position is (highest_row - 25) * 16, so 1200 for 100 rows and 48 for 28 rows. Each
// row fixes one edge: with 80 lines left page down pushes 6, with 81 it pushes 16. The order of
// steps matters too: at 1195 with velocity 9 on a friction frame, 9 drops to 8 and then bounces to
// -4, while bouncing first would give -3.
const FrameCase frame_cases[] = {
    {"end shows the last 25 rows", 0, 9, 0, 0, key::end, 100, 1200, 0},
    {"home", 500, 7, 0, 0, key::home, 100, 0, 0},
    {"page down far from the end", 1119, 0, 0, 0, key::page_down, 100, 1135, 16},
    {"page down near the end", 1120, 0, 0, 0, key::page_down, 100, 1126, 6},
    {"page up near the top", 160, 0, 0, 0, key::page_up, 100, 154, -6},
    {"page up further down", 161, 0, 0, 0, key::page_up, 100, 145, -16},
    {"page down on 28 rows always pushes hard", 40, 0, 0, 0, key::page_down, 28, 48, -8},
    {"up overrides a fast descent", 500, 20, 0, 0, key::up, 100, 496, -4},
    {"down", 500, -20, 0, 0, key::down, 100, 504, 4},
    {"enter stops", 500, 20, 0, key::enter, 0, 100, 500, 0},
    {"space stops", 500, -20, 0, ' ', 0, 100, 500, 0},
    {"esc leaves the motion alone", 500, 5, 0, key::esc, 0, 100, 505, 5},
    {"bottom bounce halves and turns", 1195, 9, 0, 0, 0, 100, 1200, -4},
    {"top bounce halves and turns", 3, -5, 0, 0, 0, 100, 0, 2},
    {"a crawl stops at the bottom", 1200, 1, 0, 0, 0, 100, 1200, 0},
    {"a crawl stops at the top", 0, -1, 0, 0, 0, 100, 0, 0},
    {"friction on the third frame", 500, 5, 2, 0, 0, 100, 505, 4},
    {"friction towards zero from below", 500, -5, 2, 0, 0, 100, 495, -4},
    {"friction before the bounce", 1195, 9, 2, 0, 0, 100, 1200, -4},
    {"page down saturates", 0, 120, 0, 0, key::page_down, 204, 127, 127},
    {"page up saturates", 2000, -120, 0, 0, key::page_up, 204, 1872, -128},
};

class FrameCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCases, FollowsTheKeyTableAndThePhysics) {
    const FrameCase& c = GetParam();
    // The velocity is held in a signed byte, hence the two saturating cases: 120 + 16 stops at 127
    // and -120 - 16 at -128.
    ScrollState s{c.position, std::int8_t(c.velocity), c.frame_counter};
    scroll_frame(s, c.last_key, c.extended, c.highest_row);
    EXPECT_EQ(s.position, c.want_position);
    EXPECT_EQ(s.velocity, c.want_velocity);
}

// Test names may hold only letters, digits and underscores and must be unique, so no two case
// names may differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Table, FrameCases, ::testing::ValuesIn(frame_cases), [](const auto& info) {
    std::string s;
    for (const char* p = info.param.name; *p; ++p) s += std::isalnum(*p) ? *p : '_';
    return s;
});

TEST(ScrollFrame, FrictionStopsAVelocityOf16In48Frames) {
    ScrollState s{0, 16, 0};
    // Velocity drops by 1 on each third frame, after the move: 15 drops in 45 frames leave 1,
    // which lasts until frame 48. Each speed moves the text three times, giving 3 * (16 + 15 + ...
    // + 1) = 408.
    for (int frame = 0; frame < 47; ++frame) scroll_frame(s, 0, 0, 204);
    EXPECT_EQ(s.velocity, 1);
    scroll_frame(s, 0, 0, 204);
    EXPECT_EQ(s.velocity, 0);
    EXPECT_EQ(s.position, 3 * (16 * 17 / 2));
}

// Puts keys into the keyboard at given frames and notes what the adapter
// shows in each frame.
class FrameHost : public MachineHost {
public:
    struct Shown {
        std::uint16_t start_address;
        int preset_row_scan;
        // Undoes the split made by set_display_start: address 160 with row scan 5 is 2 * 16 + 5 =
        // 37.
        std::int32_t position() const { return start_address / 80 * 16 + preset_row_scan; }
    };
    std::map<std::size_t, std::vector<int>> keys_at_frame;
    std::vector<Shown> frames;

    // Ends a run that would otherwise wait for good: the program is blocked on a key and none is
    // planned for this frame index or a later one.
    void keyboard_empty(Machine& m, bool waiting) override {
        if (waiting && keys_at_frame.lower_bound(frames.size()) == keys_at_frame.end()) m.request_stop();
    }
    void frame_begun(Machine& m) override {
        // Looked up before the push below, while the size is still the index of the frame now
        // beginning.
        auto it = keys_at_frame.find(frames.size());
        frames.push_back({m.crtc.start_address(), m.crtc.preset_row_scan()});
        if (it == keys_at_frame.end()) return;
        for (int k : it->second)
            m.keyboard.push(k >= 0x100 ? KeyStroke{0, std::uint8_t(k >> 8)} : KeyStroke{std::uint8_t(k), 0});
    }
};

class ViewerTest : public ReaderTest {
protected:
    ViewerTest() { reader.current_font = builtin_font_number; }  // no font bank needed

    // A library with one article of `rows` lines, each a single word.
    void write_article(int rows) {
        std::string library = marker("A") + "\r\n";
        for (int r = 1; r <= rows; ++r) library += "row" + std::to_string(r) + "\r\n";
        write_file(article_library_file_name, library);
        ref = {marker("A"), std::int16_t(rows)};
    }
    // The host's frame list is not cleared here, so the indexes in keys hold for the first view of
    // a test.
    void view_with_keys(std::map<std::size_t, std::vector<int>> keys) {
        host.keys_at_frame = std::move(keys);
        m.host = &host;
        view_article(con, reader, ref);
        m.host = nullptr;
    }

    ScratchDir dir;
    ArticleRef ref;
    FrameHost host;
};

TEST_F(ViewerTest, EndShowsTheLastRowsOfA100RowArticle) {
    write_article(100);
    // End takes effect in frame 1: 1200 scan lines are 75 rows, address 6000. Esc at frame 2 ends
    // the loop.
    view_with_keys({{0, {ext(key::end)}}, {2, {key::esc}}});
    ASSERT_EQ(host.frames.size(), 4u);                 // three frames of the loop, then the reset
    EXPECT_EQ(host.frames[1].start_address, 75 * 80);  // rows 76-100
    EXPECT_EQ(host.frames[1].preset_row_scan, 0);
    EXPECT_EQ(host.frames[3].start_address, 0);
}

TEST_F(ViewerTest, PageDownGlidesToAStandstillOnVirtualTime) {
    write_article(204);
    // The limit for 204 rows is 2864, far beyond 408, so friction alone stops the glide and no
    // bounce interferes.
    view_with_keys({{0, {ext(key::page_down)}}, {60, {key::esc}}});
    EXPECT_EQ(host.frames[1].position(), 16);
    EXPECT_EQ(host.frames[47].position(), 407);
    EXPECT_EQ(host.frames[48].position(), 408);
    EXPECT_EQ(host.frames[60].position(), 408);
    EXPECT_EQ(host.frames[60].preset_row_scan, 408 % 16);
}

TEST_F(ViewerTest, EscWhileMovingEndsWithTheDisplayAtTheTop) {
    write_article(100);
    view_with_keys({{0, {ext(key::down)}}, {10, {key::esc}}});
    ASSERT_EQ(host.frames.size(), 12u);
    EXPECT_EQ(host.frames[10].position(), 28);    // 4+4+4+3+3+3+2+2+2+1
    EXPECT_EQ(host.frames[11].start_address, 0);  // set before the mode set
    EXPECT_EQ(host.frames[11].preset_row_scan, 0);
    EXPECT_EQ(m.crtc.start_address(), 0);
    EXPECT_EQ(m.crtc.preset_row_scan(), 0);
    EXPECT_EQ(row_text(1).substr(0, 4), "    ");  // the mode set blanked the page
}

TEST_F(ViewerTest, EnterKeepsTheTextStoppedUntilAnotherKey) {
    write_article(100);
    // Down moves 4 + 4 + 4 by frame 3. Without the Enter the text would go on by 3 a frame and
    // stand at 21 in frame 6.
    view_with_keys({{0, {ext(key::down)}}, {3, {key::enter}}, {6, {ext(key::down)}}, {7, {key::esc}}});
    EXPECT_EQ(host.frames[3].position(), 12);
    EXPECT_EQ(host.frames[6].position(), 12);
    EXPECT_EQ(host.frames[7].position(), 16);
}

TEST_F(ViewerTest, EscTypedDuringLoadingEndsAScrollingArticleAfterOneFrame) {
    write_article(100);
    type({key::esc});
    view_article(con, reader, ref);  // no host: another key read would stop the run
    EXPECT_LE(m.frame(), 2u);
}

TEST_F(ViewerTest, AShortArticleWaitsForEsc) {
    write_article(25);
    type({'x', ext(key::down), key::enter, key::esc, 'y'});
    view_article(con, reader, ref);
    EXPECT_TRUE(m.keyboard.empty());  // the key after Esc is read and dropped
    EXPECT_EQ(m.crtc.start_address(), 0);

    // An Esc typed while the article loads is not enough.
    type({key::esc});
    // With no host to supply keys, the read that follows this Esc finds the keyboard empty and
    // ends the run.
    EXPECT_THROW(view_article(con, reader, ref), StopRequest);
}

TEST_F(ViewerTest, ReadsTheWholeArticleIntoThePage) {
    write_article(60);
    type({key::esc, key::esc});
    // Look at the page before the mode set at the end blanks it.
    std::string row60;
    // Copies the row at the first frame and then leaves it alone, as later frames may show a
    // blanked page.
    struct Peek : MachineHost {
        std::string* out;
        void keyboard_empty(Machine&, bool) override {}
        void frame_begun(Machine& m) override {
            if (out->empty()) out->assign(reinterpret_cast<const char*>(&m.text.bytes[59 * 160]), 10);
        }
    } peek;
    peek.out = &row60;
    m.host = &peek;
    view_article(con, reader, ref);
    m.host = nullptr;
    // Five cells of character and attribute 7. The literal is split because a digit right after
    // \x07 would be read as part of the hex escape.
    EXPECT_EQ(row60, std::string("r\x07o\x07w\x07"
                                 "6\x07"
                                 "0\x07",
                                 10));
    EXPECT_EQ(reader.ansi.highest_row, 60);
}

TEST_F(ViewerTest, DisplayStartSplitsIntoRowAndScanLine) {
    set_display_start(con, 37);
    EXPECT_EQ(m.crtc.start_address(), 160);
    EXPECT_EQ(m.crtc.preset_row_scan(), 5);
    set_display_start(con, 65535);
    EXPECT_EQ(m.crtc.start_address(), std::uint16_t(4095 * 80));
    EXPECT_EQ(m.crtc.preset_row_scan(), 15);
}

}  // namespace
