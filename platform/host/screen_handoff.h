#pragma once
// When a program ends, the rows of the text screen down to the cursor go to
// the host terminal, so the last screen and the program's messages stay
// above the shell prompt as they did under DOS.
#include <string>

class Machine;

// The rows as text: plain, or with truecolor escape sequences taken from
// the DAC. Trailing blanks are left out unless colour shows them.
std::string screen_handoff_text(const Machine& m, bool colour);

// Writes that text to standard output.
void hand_screen_to_terminal(const Machine& m, bool colour);
