#pragma once
// Reads the .pic source format (described in issue/pictures/README.md):
// a header naming the picture and its colour keys, a [characters] layer of
// UTF-8 rows and a [colours] layer of key rows of the same shape.
#include <string>
#include <string_view>
#include <vector>

#include "tools/picc/picture.h"

struct PictureRead {
    Picture picture;
    std::vector<std::string> errors;  // "file:line: message"; empty when the source is sound
};

PictureRead read_picture(std::string_view source_name, std::string_view text);
PictureRead read_picture_file(const std::string& path);
