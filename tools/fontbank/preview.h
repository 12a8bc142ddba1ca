#pragma once
// A picture of fonts as the adapter shows them, for checking glyphs by eye:
// 9x16 cells (the 9th dot repeats the 8th only for 0xC0-0xDF; the bottom two
// scan lines come from the built-in font), light grey on blue, scaled 2x.
#include <string>
#include <vector>

#include "tools/fontbank/bank_file.h"

// Each font gets a table of its 256 glyphs followed by the sample lines
// (code page 437 bytes). Throws std::runtime_error when the file cannot be written.
void write_preview_png(const std::string& path, const std::vector<FontGlyphs>& fonts, const std::uint8_t* builtin_8x16,
                       const std::vector<std::string>& sample_lines);
