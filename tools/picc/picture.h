#pragma once
// One screen picture as read from its source: whole rows of 80 cells, each a
// code page 437 character and an attribute byte, plus where each row came
// from so that messages can point the artist at the right line.
#include <cstdint>
#include <string>
#include <vector>

constexpr int picture_columns = 80;

struct Picture {
    std::string name;
    std::string source;  // file name used in messages
    int rows = 0;
    std::vector<std::uint8_t> chars;  // rows * 80, row by row
    std::vector<std::uint8_t> attrs;  // rows * 80, row by row
    std::vector<int> char_lines;      // source line of each row's characters
    std::vector<int> colour_lines;    // source line of each row's colours

    // Rows and columns count from 1, as on the screen.
    std::uint8_t char_at(int row, int column) const { return chars[index(row, column)]; }
    std::uint8_t attr_at(int row, int column) const { return attrs[index(row, column)]; }
    std::uint8_t& char_at(int row, int column) { return chars[index(row, column)]; }
    std::uint8_t& attr_at(int row, int column) { return attrs[index(row, column)]; }

private:
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>(row - 1) * picture_columns + static_cast<std::size_t>(column - 1);
    }
};
