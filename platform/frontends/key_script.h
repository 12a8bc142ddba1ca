#pragma once
// Key scripts for headless runs: tokens separated by blanks.
//   Enter Esc Space Backspace Tab Up Down Left Right Home End PgUp PgDn Ins Del
//   "text"     types each character (\" and \\ inside)
//   char:N     types character code N (1-255)
//   Ctrl-Break a stop request
//   wait:N     holds the next token back until N ms of machine time have passed
//   snap       writes a snapshot
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScriptItem {
    enum Kind { key, stop, wait, snap } kind;
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    std::uint32_t ms = 0;
};

struct KeyScriptResult {
    std::vector<ScriptItem> items;
    std::string error;  // names the token that was refused
};

KeyScriptResult parse_key_script(const std::string& script);

// The BIOS codes of a named key (Enter, Up, ...), if it has a name.
std::optional<ScriptItem> named_key(const std::string& name);
// The scan code the BIOS gives with a typed character.
std::uint8_t scan_code_of(std::uint8_t ascii);
