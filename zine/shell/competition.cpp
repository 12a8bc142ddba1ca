#include "zine/shell/competition.h"

#include <string_view>

#include "console/console.h"
#include "issue/pictures/screen_images.h"
#include "zine/shell/line_editor.h"
#include "zine/shell/presentation.h"
#include "zine/zine_state.h"

namespace {
struct Question {
    std::string_view text;
    int row;
    std::string_view expected;  // the field is exactly as long as the answer
};

constexpr Question questions[5] = {
    {"1# Who ran the BBS Rorivedi Vivivu? : ", 10, "nlhn ygtj"},
    {"2# Who was the original coder for Rerava Zov : ", 11, "old trapper"},
    {"3# Who ran the BBS Ved ur Aziv : ", 12, "unbending saddler"},
    {"4# Who currently runs The Zedezed Edova : ", 13, "wobbly heron"},
    {"5# Zedade9 founded which group : ", 14, "mirth 4826"},
};

constexpr std::uint8_t odd_question_attribute = 0x0B;  // light cyan
constexpr std::uint8_t field_attribute = 0x1F;         // white on blue
constexpr std::uint8_t after_field_attribute = 0x03;   // cyan, also the even questions

// The prize code is never held whole, so it does not sit in the program as
// one searchable word: two pieces, each written by its own routine.
constexpr char prize_code_head[] = "OWL";
constexpr char prize_code_tail[] = "MOON";

void write_prize_code_head() { write_text(prize_code_head); }
void write_prize_code_tail() { write_text(prize_code_tail); }
}  // namespace

void run_competition() {
    ZineState& z = zine();
    clear_screen();
    copy_screen_image(competition_background);
    set_text_colour(2);
    move_cursor(38, 8);
    write_text("Type in lowercase only.");

    for (int i = 0; i < 5; ++i) {
        const Question& q = questions[i];
        move_cursor(3, q.row);
        if (i % 2 == 0) set_text_attribute(odd_question_attribute);
        write_text(q.text);
        set_text_attribute(field_attribute);
        edit_line(z.answers[std::size_t(i)], std::uint8_t(q.expected.size()));
        set_text_attribute(after_field_attribute);
    }

    z.correct_answers = 0;
    for (int i = 0; i < 5; ++i)
        if (z.answers[std::size_t(i)] == questions[i].expected) ++z.correct_answers;
}

void show_competition_result() {
    ZineState& z = zine();
    if (z.correct_answers == 5) z.competition_won = true;
    if (z.competition_won) {
        set_text_colour(11);
        move_cursor(3, 16);
        write_text("THE PASSWORD IS : ");
        write_prize_code_head();
        write_prize_code_tail();
        set_text_colour(12);
        move_cursor(3, 17);
        write_text("Call Reredivo asap. The first to call with the correct code will win!");
    } else {
        move_cursor(3, 16);
        write_text("He ain't all there is he...");
    }
    read_key();
}
