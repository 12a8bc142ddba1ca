#pragma once
// Reader for X11 PCF bitmap fonts (optionally gzip-compressed), just enough to
// take an 8-pixel-wide single-byte-encoded font into character cells.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CellFont {
    int cell_height = 0;              // font ascent + descent, in scan lines
    std::string charset;              // CHARSET_REGISTRY-CHARSET_ENCODING, e.g. "IBM-CP437"
    std::array<bool, 256> present{};  // the encoding maps this code to a glyph
    std::vector<std::uint8_t> rows;   // 256 * cell_height bytes, bit 7 leftmost
};

// Reads the whole file, gunzipping it when it is compressed. Throws on error.
std::vector<std::uint8_t> read_maybe_gzipped_file(const std::string& path);

// Parses PCF bytes: glyphs are placed on the font's baseline inside cells of
// the font's full height; pixels right of column 7 are dropped. Throws
// std::runtime_error on a malformed or unsupported file.
CellFont parse_pcf_cells(const std::vector<std::uint8_t>& pcf);
