// The competition from the main menu: the questions over their picture, the
// answers kept for the run, and the prize code once five are right.
#include <gtest/gtest.h>

#include "tests/menus/screen_test_support.h"

namespace {
// Script words with no blank at either end, so whatever is joined on must bring its own, as "
// snap" and answer_keys() do.
const std::string open_competition = "End Up Enter";
// Stands in each field cell that holds no typed character.
const char fill = '\xF9';

// The text starts at column 3 and field_x is the column right behind it: the first text has 38
// characters, so its field starts at 3 + 38 = 41. The length of answer is also the width of the
// field on the screen, so a changed answer changes how many cells field() reads.
struct Question {
    int row;
    std::string text;
    int field_x;
    std::string answer;
    int attr;
};
const Question questions[5] = {
    {10, "1# Who ran the BBS Rorivedi Vivivu? : ", 41, "nlhn ygtj", 0x0B},
    {11, "2# Who was the original coder for Rerava Zov : ", 50, "old trapper", 0x03},
    {12, "3# Who ran the BBS Ved ur Aziv : ", 36, "unbending saddler", 0x0B},
    {13, "4# Who currently runs The Zedezed Edova : ", 45, "wobbly heron", 0x03},
    {14, "5# Zedade9 founded which group : ", 36, "mirth 4826", 0x0B},
};

// Types one answer per field, each followed by Enter.
std::string answer_keys(const std::vector<std::string>& answers) {
    std::string keys;
    for (const auto& a : answers) keys += " \"" + a + "\" Enter";
    return keys;
}
// The same answers, in the same order, as in questions; the two must change together. Tests copy
// this list and spoil single entries.
const std::vector<std::string> right_answers = {"nlhn ygtj", "old trapper", "unbending saddler", "wobbly heron",
                                                "mirth 4826"};

std::string field(const nlohmann::json& snap, const Question& q) {
    return screen_text(snap, q.field_x, q.row, q.answer.size());
}
// The text must not be longer than n: the subtraction is unsigned and would wrap round. "wobbly"
// in a field of 12 gets 6 fill characters.
std::string filled(const std::string& text, std::size_t n) { return text + std::string(n - text.size(), fill); }

void expect_prize(const nlohmann::json& snap) {
    EXPECT_EQ(screen_text(snap, 3, 16, 25), "THE PASSWORD IS : OWLMOON");
    // Columns 3 to 27 are the 25 characters of the password line.
    for (int x = 3; x <= 27; ++x) EXPECT_EQ(screen_attr(snap, x, 16), 0x0B) << x;
    const std::string call = "Call Reredivo asap. The first to call with the correct code will win!";
    EXPECT_EQ(screen_text(snap, 3, 17, call.size()), call);
    EXPECT_EQ(screen_attr(snap, 3, 17), 0x0C);
}

// Comes up on row 16, where the password line would stand.
const std::string jibe = "He ain't all there is he...";
}  // namespace

using Competition = MagazineRun;

TEST_F(Competition, FiveRightAnswersShowThePrizeCode) {
    ScenarioRun r = run(open_competition + " snap" + answer_keys(right_answers) + " snap Enter snap Esc");
    // One snapshot more than the script has snap words, here as in the tests below. The extra one
    // comes last, so index 0 is the first snap.
    ASSERT_EQ(r.snapshots.size(), 4u);

    // Waiting for the first answer: the picture, the hint, an empty field
    // under a hidden cursor, and nothing of the later questions yet.
    const auto& first = r.snapshots[0];
    EXPECT_EQ(screen_text(first, 38, 8, 23), "Type in lowercase only.");
    EXPECT_EQ(screen_attr(first, 38, 8), 0x02);
    EXPECT_EQ(screen_text(first, 3, 10, 38), questions[0].text);
    EXPECT_EQ(field(first, questions[0]), std::string(9, fill));
    EXPECT_EQ(first["cursor"], nlohmann::json::array({41, 10}));
    EXPECT_EQ(first["cursor_shape"], nlohmann::json::array({0x20, 0x20}));
    EXPECT_EQ(screen_text(first, 3, 11, 10), std::string(10, ' '));

    const auto& result = r.snapshots[1];
    for (const Question& q : questions) {
        SCOPED_TRACE(q.row);
        EXPECT_EQ(screen_text(result, 3, q.row, q.text.size()), q.text);
        EXPECT_EQ(screen_attr(result, 3, q.row), q.attr);
        EXPECT_EQ(field(result, q), q.answer);
        EXPECT_EQ(screen_attr(result, q.field_x, q.row), 0x1F);
        EXPECT_EQ(screen_attr(result, q.field_x + int(q.answer.size()) - 1, q.row), 0x1F);
        // The field ends with the right answer's length: the first covers columns 41 to 49, and
        // column 50 has another colour.
        EXPECT_NE(screen_attr(result, q.field_x + int(q.answer.size()), q.row), 0x1F);
    }
    expect_prize(result);
    // A key later the main menu is back.
    EXPECT_EQ(screen_text(r.snapshots[2], 23, 23, 34), "Welcome to MoonQuill issue three! ");
}

TEST_F(Competition, FourRightAnswersGetTheJibe) {
    auto answers = right_answers;
    // Only the last digit is wrong and the length is right, so the field is full and the text
    // alone decides.
    answers[4] = "mirth 4827";
    ScenarioRun r = run(open_competition + answer_keys(answers) + " snap Enter Esc");
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(screen_text(r.snapshots[0], 3, 16, jibe.size()), jibe);
    EXPECT_EQ(screen_attr(r.snapshots[0], 3, 16), 0x03);
    EXPECT_EQ(screen_text(r.snapshots[0], 3, 17, 40), std::string(40, ' '));
}

TEST_F(Competition, AnswersAreKeptForTheNextRunAndCanBeCorrected) {
    auto answers = right_answers;
    answers[1] = "Old trapper";  // a capital letter is wrong
    answers[3] = "wobbly";
    std::string keys = open_competition + answer_keys(answers) + " snap Enter " + open_competition;
    // Each field shows its earlier answer as it comes up; two are mended.
    keys += " snap Enter snap Home Del \"o\" Enter snap Enter snap \" heron\" Enter snap Enter snap Enter Esc";
    ScenarioRun r = run(keys);
    ASSERT_EQ(r.snapshots.size(), 8u);
    EXPECT_EQ(screen_text(r.snapshots[0], 3, 16, jibe.size()), jibe);
    // Snapshot k + 1 is taken as question k comes up again, before its mending keys, so it must
    // still show the first round's answer.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k + 1);
        const auto& snap = r.snapshots[std::size_t(k + 1)];
        const Question& q = questions[k];
        const std::string& earlier = answers[std::size_t(k)];
        EXPECT_EQ(field(snap, q), filled(earlier, q.answer.size()));
        // The cursor waits behind the earlier text, at 45 + 6 = 51 for "wobbly". That is why "
        // heron" can be typed straight on, while the capital O needs Home first.
        EXPECT_EQ(snap["cursor"], nlohmann::json::array({q.field_x + int(earlier.size()), q.row}));
    }
    expect_prize(r.snapshots[6]);
}

TEST_F(Competition, OnceWonThePrizeCodeStaysForTheRun) {
    std::string keys = open_competition + answer_keys(right_answers) + " Enter ";
    // Esc empties a field and Enter goes on with it empty, five times over. The prize in the
    // second snapshot therefore can't come from the answers then on the screen, but from the
    // earlier win.
    keys += open_competition + " snap Esc Enter Esc Enter Esc Enter Esc Enter Esc Enter snap Enter Esc";
    ScenarioRun r = run(keys);
    ASSERT_EQ(r.snapshots.size(), 3u);
    EXPECT_EQ(field(r.snapshots[0], questions[0]), "nlhn ygtj");
    for (const Question& q : questions) EXPECT_EQ(field(r.snapshots[1], q), std::string(q.answer.size(), fill));
    expect_prize(r.snapshots[1]);

    // A new start of the magazine begins with empty fields and no prize.
    r = run(open_competition + " snap Enter Enter Enter Enter Enter snap Enter Esc");
    ASSERT_EQ(r.snapshots.size(), 3u);
    EXPECT_EQ(field(r.snapshots[0], questions[0]), std::string(9, fill));
    // Five empty answers get the jibe, so the win of the run before has left nothing behind.
    EXPECT_EQ(screen_text(r.snapshots[1], 3, 16, jibe.size()), jibe);
}
