#pragma once
// A one-line input field drawn at the cursor: the text, then fill characters
// up to the field's length. The caret is the text cursor itself. Insert or
// overwrite is one mode for the whole run (`insert_mode`, kept by the
// caller), switched with the Insert key.
#include <cstdint>
#include <string>

#include "console/console.h"

constexpr char field_fill_character = '\xF9';

// Edits `buffer` in place until Enter. The caller puts the cursor on the
// field's first cell and sets the field's colours; the field must fit on its
// row. Returns with the cursor on the caret cell.
void edit_line(Console& con, bool& insert_mode, std::string& buffer, std::uint8_t maximum_length);
