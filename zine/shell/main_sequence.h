#pragma once
// The life of the magazine from start to exit.
#include "console/console.h"
#include "zine/shell/zine_state.h"

void zine_main(Console& con, ZineState& z);
