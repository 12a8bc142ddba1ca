#pragma once
// A fresh magazine state for each test (settings values, music, renderer,
// competition, the sound kit's driver), attached while the test runs.
#include "zine/zine_state.h"

struct FreshZineState {
    FreshZineState() { attach_zine_state(&state); }
    ~FreshZineState() { attach_zine_state(nullptr); }
    FreshZineState(const FreshZineState&) = delete;
    FreshZineState& operator=(const FreshZineState&) = delete;

    ZineState state;
};

#include "tests/support/machine_fixture.h"

// A fresh machine and a fresh magazine state.
class ZineTest : public MachineTest {
protected:
    FreshZineState fresh_state;
    ZineState& z = fresh_state.state;
};
