#pragma once
// Everything the setup program keeps for its run: the six lists and the
// choices made in them. The program's entry makes one and hands it to the
// program; a test makes a fresh one.
#include "setup/setup_lists.h"

struct SetupState {
    SetupLists lists = initial_setup_lists();
};
