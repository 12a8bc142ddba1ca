#pragma once
// Everything the setup program keeps for its run: the six lists and the
// choices made in them. The program's entry makes one and attaches it; a
// test attaches a fresh one.
#include "setup/setup_lists.h"

struct SetupState {
    SetupLists lists = initial_setup_lists();
};

// The setup program's state in use.
SetupState& setup_state();
void attach_setup_state(SetupState* state);
