#pragma once
// Glyphs drawn as text, the form every font of the magazine is edited in:
//
//   ; a comment
//   0x41 A
//   ..####..
//   .##..##.
//   ...        (one line of 8 '#'/'.' per scan line)
//
// A header line names the character code in hexadecimal (anything after it is
// a free label, usually the character itself); the scan lines follow.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using GlyphRows = std::vector<std::uint8_t>;  // one byte per scan line, bit 7 leftmost

// Code -> rows. Throws std::runtime_error naming the file and line on any
// malformed glyph (wrong row count or width, stray characters, duplicate code).
std::map<int, GlyphRows> read_glyph_text_file(const std::string& path, int rows_per_glyph);
std::map<int, GlyphRows> parse_glyph_text(const std::string& text, int rows_per_glyph, const std::string& source_name);

// One glyph as text, header line included, ready to paste into a source file.
std::string format_glyph_text(int code, const GlyphRows& rows);

// UTF-8 text to code page 437 bytes; characters outside it become '?'.
std::string utf8_to_cp437(const std::string& text);
