#pragma once
// Program-wide values of the magazine that live for the whole run.
#include <cstdint>

extern std::uint8_t run_count;     // from the settings file, raised at every start
extern std::uint16_t fading_flag;  // 1: palette fades on, any other value off
extern std::int32_t free_memory;   // bytes free for dynamic data, measured once at start-up
