#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Writes 0x00RRGGBB pixels as an RGB PNG; false on failure.
bool write_png(const std::string& path, const std::uint32_t* pixels, int width, int height);
// The same into an open file, which it closes whatever happens.
bool write_png(std::FILE* f, const std::uint32_t* pixels, int width, int height);
