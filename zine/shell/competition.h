#pragma once
// The competition: five questions, each answered in a line editor field.
// Five exact answers show the prize code; the won flag and the answers last
// for the whole run of the program (never saved).
#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

using AnswerSet = std::array<std::string, 5>;

struct Competition {
    AnswerSet answers;
    std::int16_t correct_answers = 0;
    bool won = false;
};

// Draws the questions over the competition picture, takes the five answers
// (the line editor in `insert_mode`, which it may switch) and counts the
// exact matches.
void run_competition(Console& con, Competition& c, bool& insert_mode);
// The prize code (from now on, for the rest of the run) or the jibe, then
// waits for a key.
void show_competition_result(Console& con, Competition& c);
