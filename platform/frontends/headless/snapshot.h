#pragma once
// One snapshot of the machine as a JSON object on one line: time, the visible
// rows and their attributes, the whole text page, cursor, display start,
// free bytes of the DOS heap, character set hash and DAC.
#include <optional>
#include <string>

class Machine;

std::string snapshot_json(const Machine& m, std::optional<int> exit_code);
// The visible row r (1-25) as seen from the current display start, as UTF-8.
std::string visible_row_text(const Machine& m, int row);
