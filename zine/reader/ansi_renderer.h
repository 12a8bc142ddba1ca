#pragma once
// The ANSI renderer draws article text straight into the 204-row text page.
#include <cstdint>

// Binds the renderer to the colour text memory.
void ansi_init();
