#pragma once
// When a program ends, the rows of the text screen down to the cursor go to
// the host terminal, so the last screen and the program's messages stay
// above the shell prompt as they did under DOS.
class Machine;

void hand_screen_to_terminal(const Machine& m, bool colour);
