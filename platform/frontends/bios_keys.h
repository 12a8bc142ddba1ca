#pragma once
// What the PC BIOS puts in its keyboard buffer for a key press: a character
// code and the scan code of the key (US layout), or character code 0 and the
// scan code for keys without a character. The window and the terminal both
// translate their host's keys through these tables.
#include <optional>

#include "pc/bios_keyboard.h"

enum class PcKey {
    esc,
    enter,
    backspace,
    tab,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

struct KeyMods {
    bool shift = false, ctrl = false, alt = false;
};

// A key without a character of its own, with Shift, Ctrl or Alt as the BIOS
// has them; none where the BIOS gives nothing for the combination.
std::optional<KeyStroke> bios_special_key(PcKey key, KeyMods mods);

// A typed character (Unicode): its code page 437 code with the scan code of
// its key on a US keyboard (0 for characters that keyboard lacks); none when
// code page 437 has no such character.
std::optional<KeyStroke> bios_typed_char(char32_t c);

// Ctrl with a key of the main block ('a'-'z' and the few others the BIOS
// gives a control code for: '@' '[' '\\' ']' '^' '_').
std::optional<KeyStroke> bios_ctrl_char(char c);

// Alt with a letter, digit, '-' or '=': character code 0 and the key's code.
std::optional<KeyStroke> bios_alt_char(char c);
