/*
 * Keeps a pointer to the attached state, which zine() dereferences unchecked.
 */
#include "zine/zine_state.h"

namespace {
ZineState* current = nullptr;
}

ZineState& zine() { return *current; }

void attach_zine_state(ZineState* state) {
    current = state;
    kit_attach(state ? &state->kit : nullptr);
}
