#pragma once
// The competition: five questions, each answered in a line editor field.
// Five exact answers show the prize code; the won flag and the answers last
// for the whole run of the program (never saved).
#include <array>
#include <cstdint>
#include <string>

using AnswerSet = std::array<std::string, 5>;

// Draws the questions over the competition picture, takes the five answers
// and counts the exact matches.
void run_competition();
// The prize code (from now on, for the rest of the run) or the jibe, then
// waits for a key.
void show_competition_result();
