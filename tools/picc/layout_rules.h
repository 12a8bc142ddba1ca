#pragma once
// The parts of the four screen pictures that the program relies on: row
// counts, the blank rows the menus draw into, the marquee brackets, the
// competition frame and texts, the end screen's farewell and contacts.
// Everything else in a picture is the artist's.
#include <string>
#include <string_view>
#include <vector>

#include "tools/picc/picture.h"

// Rows the named picture must have, or 0 when no picture of that name exists.
int required_rows(std::string_view picture_name);

// One message for every broken rule, each naming the source line to fix.
std::vector<std::string> check_layout(const Picture& picture);
