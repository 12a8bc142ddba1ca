#pragma once
#include <cstdint>
#include <string>

// Writes 0x00RRGGBB pixels as an RGB PNG; false on failure.
bool write_png(const std::string& path, const std::uint32_t* pixels, int width, int height);
