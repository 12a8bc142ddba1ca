/*
 * Asks five questions over a picture, takes each answer in a field of fixed width and grades them
 * by exact comparison. run_competition fills the answers and the count in Competition, and
 * show_competition_result then reads that count, so it has to be called second. The answers stay
 * in the structure, so a later round opens each field with the text typed before. The won flag is
 * set here but not cleared, so after one full score a poorer round still shows the code.
 */
#include "zine/shell/competition.h"

#include <string_view>

#include "console/console.h"
#include "issue/pictures/screen_images.h"
#include "zine/shell/line_editor.h"
#include "zine/shell/presentation.h"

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

void write_prize_code_head(Console& con) { write_text(con, prize_code_head); }
void write_prize_code_tail(Console& con) { write_text(con, prize_code_tail); }
}  // namespace

void run_competition(Console& con, Competition& c, bool& insert_mode) {
    clear_screen(con);
    copy_screen_image(con, competition_background);
    set_text_colour(con, 2);
    move_cursor(con, 38, 8);
    write_text(con, "Type in lowercase only.");

    for (int i = 0; i < 5; ++i) {
        const Question& q = questions[i];
        move_cursor(con, 3, q.row);
        // Questions 1, 3 and 5 set their own colour; 2 and 4 keep the cyan left behind by the
        // field before them.
        if (i % 2 == 0) set_text_attribute(con, odd_question_attribute);
        write_text(con, q.text);
        set_text_attribute(con, field_attribute);
        // The mode goes by reference, so an Insert pressed in one field still holds in the next.
        edit_line(con, insert_mode, c.answers[std::size_t(i)], std::uint8_t(q.expected.size()));
        set_text_attribute(con, after_field_attribute);
    }

    // The count outlives a round and must start again from zero. The comparison minds case and
    // length, hence the request for lowercase: "Old trapper" does not count.
    c.correct_answers = 0;
    for (int i = 0; i < 5; ++i)
        if (c.answers[std::size_t(i)] == questions[i].expected) ++c.correct_answers;
}

void show_competition_result(Console& con, Competition& c) {
    if (c.correct_answers == 5) c.won = true;
    if (c.won) {
        set_text_colour(con, 11);
        move_cursor(con, 3, 16);
        write_text(con, "THE PASSWORD IS : ");
        write_prize_code_head(con);
        write_prize_code_tail(con);
        set_text_colour(con, 12);
        move_cursor(con, 3, 17);
        write_text(con, "Call Reredivo asap. The first to call with the correct code will win!");
    } else {
        move_cursor(con, 3, 16);
        write_text(con, "He ain't all there is he...");
    }
    // Holds the message on the screen, which the menu redraws as soon as this returns.
    read_key(con);
}
