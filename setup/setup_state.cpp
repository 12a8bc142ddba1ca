/*
 * Keeps a pointer to the attached state, which must be set before it is read.
 */
#include "setup/setup_state.h"

namespace {
SetupState* current = nullptr;
}

SetupState& setup_state() { return *current; }
void attach_setup_state(SetupState* state) { current = state; }
