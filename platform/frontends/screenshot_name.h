#pragma once
// Picks and reserves a file name for a screenshot in the current directory:
// <stem>-0001<suffix>, the first number whose file does not exist yet, so a
// screenshot never overwrites anything. Empty when none can be created.
#include <string>

std::string reserve_screenshot_name(const std::string& stem, const std::string& suffix);
