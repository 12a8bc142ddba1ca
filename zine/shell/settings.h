#pragma once
// The settings file "mq-03.cfg": run count, fading flag, font number, one
// byte each at offsets 0-2. Never created, truncated or extended; bytes after
// offset 2 are never touched. Every operation is tested at once and a
// failure ends the program with its runtime error.
#include "console/console.h"
#include "zine/shell/zine_state.h"

// Start-up: raises the run count and writes it back, then reads fading and font.
void read_settings(Console& con, ZineState& z);
// Shutdown: writes the fading flag and the font number back.
void write_settings(Console& con, const ZineState& z);

constexpr const char* settings_file_name = "mq-03.cfg";
