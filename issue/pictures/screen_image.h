#pragma once
// A picture copied unchanged to the top rows of the text screen: whole rows
// of 80 cells, each cell its character byte then its attribute byte.
#include <cstdint>

struct ScreenImage {
    const std::uint8_t* bytes;  // rows * 160 bytes
    int rows;
};
