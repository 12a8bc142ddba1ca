#pragma once
// The geometry of the colour text mode both programs use, in one place:
// 80 columns by 25 rows on the screen, a cell of 9 by 16 dots (720 by 400
// pixels), and the 32 KiB text memory seen as a page of 204 whole rows, of
// which the screen shows 25 from the display start.
#include <cstddef>

namespace screen {
constexpr int columns = 80;
constexpr int rows = 25;
constexpr int cell_bytes = 2;  // the character byte, then the attribute byte
constexpr int row_bytes = columns * cell_bytes;
constexpr int scan_lines_per_row = 16;
constexpr int dots_per_cell = 9;  // 8 of the glyph and a ninth beside it
constexpr int width = columns * dots_per_cell;
constexpr int height = rows * scan_lines_per_row;
constexpr std::size_t text_memory_bytes = 32768;
constexpr int page_rows = int(text_memory_bytes) / row_bytes;
static_assert(width == 720 && height == 400 && page_rows == 204);
}  // namespace screen
