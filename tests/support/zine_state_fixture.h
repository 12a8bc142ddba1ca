#pragma once
// A fresh machine and a fresh magazine state for each test (settings
// values, music, renderer, competition, the sound kit's driver).
#include "tests/support/machine_fixture.h"
#include "zine/shell/zine_state.h"

class ZineTest : public MachineTest {
protected:
    ZineState z;
};
