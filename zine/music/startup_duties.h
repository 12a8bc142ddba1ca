#pragma once
// The first duties of the magazine's start: refuse a processor older than
// the 80386 (answers false after writing why), and from then on report a
// refused memory request as none instead of ending the program.
#include "console/console.h"

[[nodiscard]] bool check_processor(Console& con);
