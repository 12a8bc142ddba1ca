#pragma once
// The setup program: the main menu and the hardware lists, then
// "SOUND.CFG" written or the run abandoned.
#include "console/console.h"
#include "setup/setup_lists.h"
#include "setup/setup_state.h"

// Runs passes of the main menu until the user saves or leaves; the main
// list's index tells which.
void run_setup_passes(Console& con, SetupLists& lists);

void setup_main(Console& con, SetupState& state);
