/*
 * Translates host keys into BIOS keystrokes, by table for keys such as arrows and function keys
 * and by position in keyboard-row strings for characters. Four entry points cover special keys,
 * typed characters, and Ctrl and Alt combinations; the caller picks one by what was pressed. The
 * functions hold no state, and an empty result means there is nothing to put in the buffer.
 */
#include "frontends/bios_keys.h"

#include <cctype>
#include <cstring>

#include "video/cp437.h"

namespace {
// Scan codes of the US keyboard's character keys, unshifted and shifted.
struct CharKeys {
    // Both strings run in key order from first_scan, so a character's index is its key's offset;
    // inserting or dropping one shifts every scan code after it.
    const char* plain;
    const char* shifted;
    std::uint8_t first_scan;
};
const CharKeys char_rows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

std::uint8_t scan_of_char(char c) {
    if (c == ' ') return 0x39;
    for (const CharKeys& row : char_rows) {
        // 'e' is at index 2 of the second row, giving 0x10 + 2 = 0x12. The test of c matters
        // because strchr finds the terminating NUL when asked for 0.
        if (const char* p = std::strchr(row.plain, c); p && c) return std::uint8_t(row.first_scan + (p - row.plain));
        if (const char* p = std::strchr(row.shifted, c); p && c)
            return std::uint8_t(row.first_scan + (p - row.shifted));
    }
    return 0;
}

// Each special key as (character, scan) for plain, Shift, Ctrl and Alt;
// 0xFFFF where the BIOS gives nothing.
constexpr std::uint16_t none = 0xFFFF;
struct SpecialKey {
    std::uint16_t plain, shift, ctrl, alt;  // scan << 8 | character
};
// Indexed by PcKey, so the rows must stay in the enum's order; the assertion below checks only
// their number.
constexpr SpecialKey special[] = {
    /* esc */ {0x011B, 0x011B, 0x011B, 0x0100},
    /* enter */ {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    /* backspace */ {0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    /* tab */ {0x0F09, 0x0F00, 0x9400, 0xA500},
    /* up */ {0x4800, 0x4800, 0x8D00, 0x9800},
    /* down */ {0x5000, 0x5000, 0x9100, 0xA000},
    /* left */ {0x4B00, 0x4B00, 0x7300, 0x9B00},
    /* right */ {0x4D00, 0x4D00, 0x7400, 0x9D00},
    /* home */ {0x4700, 0x4700, 0x7700, 0x9700},
    /* end */ {0x4F00, 0x4F00, 0x7500, 0x9F00},
    /* page_up */ {0x4900, 0x4900, 0x8400, 0x9900},
    /* page_down */ {0x5100, 0x5100, 0x7600, 0xA100},
    /* insert */ {0x5200, 0x5200, 0x9200, 0xA200},
    /* del */ {0x5300, 0x5300, 0x9300, 0xA300},
    /* f1-f10 */ {0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},
    /* f11, f12 */ {0x8500, 0x8700, 0x8900, 0x8B00},
    {0x8600, 0x8800, 0x8A00, 0x8C00},
};
static_assert(sizeof special / sizeof special[0] == std::size_t(PcKey::f12) + 1);

// Splits a table value: 0x1C0D becomes character 0x0D with scan code 0x1C.
KeyStroke stroke(std::uint16_t v) { return KeyStroke{std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)}; }
}  // namespace

std::optional<KeyStroke> bios_special_key(PcKey key, KeyMods mods) {
    const SpecialKey& k = special[std::size_t(key)];
    // One modifier decides when several are held: Alt before Ctrl before Shift, so Ctrl+Shift+Left
    // gives 0x7300 as Ctrl+Left does.
    const std::uint16_t v = mods.alt ? k.alt : mods.ctrl ? k.ctrl : mods.shift ? k.shift : k.plain;
    if (v == none) return std::nullopt;
    return stroke(v);
}

std::optional<KeyStroke> bios_typed_char(char32_t c) {
    const int code = cp437_from_unicode(c);
    if (code < 0) return std::nullopt;
    // Only codes below 0x80 are looked up, as the row strings are ASCII; '!' gets scan code 0x02,
    // the key it shares with '1'.
    const std::uint8_t scan = code < 0x80 ? scan_of_char(char(code)) : 0;
    return KeyStroke{std::uint8_t(code), scan};
}

std::optional<KeyStroke> bios_ctrl_char(char c) {
    c = char(std::tolower(static_cast<unsigned char>(c)));
    // Letters map to 1 to 26: 'c' gives character 3 with scan code 0x2E. Lowering the case first
    // makes 'C' the same.
    if (c >= 'a' && c <= 'z') return KeyStroke{std::uint8_t(c - 'a' + 1), scan_of_char(c)};
    // Where two characters share a key, as '2' and '@' do, both are accepted, so a caller may pass
    // the key's plain or shifted character.
    switch (c) {
        case '@':
        case '2':
        case ' ':
            return stroke(0x0300);
        case '[':
            return stroke(0x1A1B);
        case '\\':
            return stroke(0x2B1C);
        case ']':
            return stroke(0x1B1D);
        case '^':
        case '6':
            return stroke(0x071E);
        case '_':
        case '-':
            return stroke(0x0C1F);
        default:
            return std::nullopt;
    }
}

std::optional<KeyStroke> bios_alt_char(char c) {
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'z') return KeyStroke{0, scan_of_char(c)};
    // Digits follow the key row, where 0 comes after 9: '1' gives 0x78, '9' gives 0x80, and '0'
    // needs its own line for 0x81.
    if (c >= '1' && c <= '9') return KeyStroke{0, std::uint8_t(0x78 + (c - '1'))};
    if (c == '0') return stroke(0x8100);
    if (c == '-') return stroke(0x8200);
    if (c == '=') return stroke(0x8300);
    return std::nullopt;
}
