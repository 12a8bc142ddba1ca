/*
 * Writes the machine's state as one JSON object without line breaks, built by hand in a fixed
 * order of keys. The text and attributes of the screen and of the whole page come from the same
 * cell memory through append_rows(), which differs only in its starting cell and in which byte of
 * each cell it reads. The machine is only read.
 */
#include "frontends/headless/snapshot.h"

#include <cstdio>

#include "pc/machine.h"
#include "pc/screen_geometry.h"
#include "video/cp437.h"

namespace {
const char hex_digits[] = "0123456789ABCDEF";

void append_hex(std::string& out, std::uint8_t b) {
    out += hex_digits[b >> 4];
    out += hex_digits[b & 15];
}

// The loop variable is unsigned so that UTF-8 bytes of 0x80 and above do not count as control
// characters; they pass through unescaped.
void append_json_string(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// Cells of page row `row0` (0-based) counted from cell index `first`.
std::string row_text(const Machine& m, std::size_t first) {
    std::string s;
    for (int c = 0; c < screen::columns; ++c) s += cp437_utf8(m.text.bytes[((first + std::size_t(c)) & 0x3FFF) * 2]);
    return s;
}
std::string row_attrs(const Machine& m, std::size_t first) {
    std::string s;
    for (int c = 0; c < screen::columns; ++c) append_hex(s, m.text.bytes[((first + std::size_t(c)) & 0x3FFF) * 2 + 1]);
    return s;
}

// `name` goes out unescaped, so it must hold no quotes or backslashes.
void append_rows(std::string& out, const char* name, const Machine& m, std::size_t first_cell, int rows, bool attrs) {
    out += '"';
    out += name;
    out += "\":[";
    for (int r = 0; r < rows; ++r) {
        if (r) out += ',';
        std::size_t first = first_cell + std::size_t(r) * screen::columns;
        append_json_string(out, attrs ? row_attrs(m, first) : row_text(m, first));
    }
    out += ']';
}
}  // namespace

std::string visible_row_text(const Machine& m, int row) {
    // `row` counts from 1: with 80 columns and start address 160, row 3 begins at cell 320.
    // row_text() wraps the index at 16K cells.
    return row_text(m, std::size_t(m.crtc.start_address()) + std::size_t(row - 1) * screen::columns);
}

std::string snapshot_json(const Machine& m, std::optional<int> exit_code) {
    std::string out = "{";
    out += "\"t_ms\":" + std::to_string(m.now_ns() / 1000000) + ",";
    std::size_t start = m.crtc.start_address();
    append_rows(out, "rows", m, start, screen::rows, false);
    out += ',';
    append_rows(out, "attrs", m, start, screen::rows, true);
    out += ',';
    // The page is read from cell 0, wherever the display starts.
    append_rows(out, "page", m, 0, screen::page_rows, false);
    out += ',';
    append_rows(out, "page_attrs", m, 0, screen::page_rows, true);
    // The cursor is held 0-based and written 1-based, column first.
    out += ",\"cursor\":[" + std::to_string(m.bios_video.cursor_column + 1) + "," +
           std::to_string(m.bios_video.cursor_row + 1) + "]";
    out += ",\"cursor_shape\":[" + std::to_string(m.bios_video.cursor_start) + "," +
           std::to_string(m.bios_video.cursor_end) + "]";
    // This is in scan lines, not cells: with 80 columns and 16 lines a row, start 170 gives 32
    // plus the preset row scan, the odd 10 cells being lost in the division.
    out += ",\"display_start\":" +
           std::to_string(start / screen::columns * screen::scan_lines_per_row + std::size_t(m.crtc.preset_row_scan()));
    out += ",\"heap_free\":" + std::to_string(m.heap.free_bytes());
    // Sixteen hex digits and the terminating zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(m.chargen.fnv1a()));
    out += ",\"charset\":\"";
    out += hash;
    out += "\",\"dac\":\"";
    for (std::uint8_t b : m.dac.rgb) append_hex(out, b);
    out += '"';
    if (exit_code) out += ",\"exit\":" + std::to_string(*exit_code);
    out += "}";
    return out;
}
