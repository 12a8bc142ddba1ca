#pragma once
// The browser's key events as the BIOS gives them, through the same tables
// as the window: keys without a character by their DOM names (KeyboardEvent
// .key), Ctrl and Alt combinations by the key's place on a US keyboard
// (KeyboardEvent.code, as the BIOS's scan codes are places too), and every
// other key by the character it types. Plain code, so tests run it natively.
#include <string_view>

#include "frontends/bios_keys.h"

struct DomKey {
    std::string_view key;   // "ArrowUp", "a", "\xC3\xA9" (UTF-8), "Dead", "Shift", ...
    std::string_view code;  // "ArrowUp", "KeyA", "Pause", ...
    bool shift = false, ctrl = false;
    bool alt = false;  // the left Alt; AltGr types characters
};

struct DomKeyResult {
    enum Kind { none, stroke, stop } kind = none;
    KeyStroke stroke_value{};
};

DomKeyResult translate_dom_key(const DomKey& k);
