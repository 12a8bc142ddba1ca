#include "frontends/browser/dom_keys.h"

#include <optional>
#include <utility>

#include "video/utf8.h"

namespace {
std::optional<PcKey> special_key(std::string_view key) {
    static constexpr std::pair<std::string_view, PcKey> names[] = {
        {"Escape", PcKey::esc},
        {"Enter", PcKey::enter},
        {"Backspace", PcKey::backspace},
        {"Tab", PcKey::tab},
        {"ArrowUp", PcKey::up},
        {"ArrowDown", PcKey::down},
        {"ArrowLeft", PcKey::left},
        {"ArrowRight", PcKey::right},
        {"Home", PcKey::home},
        {"End", PcKey::end},
        {"PageUp", PcKey::page_up},
        {"PageDown", PcKey::page_down},
        {"Insert", PcKey::insert},
        {"Delete", PcKey::del},
        {"F1", PcKey::f1},
        {"F2", PcKey::f2},
        {"F3", PcKey::f3},
        {"F4", PcKey::f4},
        {"F5", PcKey::f5},
        {"F6", PcKey::f6},
        {"F7", PcKey::f7},
        {"F8", PcKey::f8},
        {"F9", PcKey::f9},
        {"F10", PcKey::f10},
        {"F11", PcKey::f11},
        {"F12", PcKey::f12},
    };
    for (const auto& [name, pc_key] : names)
        if (key == name) return pc_key;
    return std::nullopt;
}

// The unshifted character of a main-block key, by its place on a US keyboard;
// 0 for keys outside the main block.
char us_place_char(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return char(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    static constexpr std::pair<std::string_view, char> others[] = {
        {"Minus", '-'},      {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
        {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},      {"Backquote", '`'},
        {"Comma", ','},      {"Period", '.'},    {"Slash", '/'},       {"Space", ' '},
    };
    for (const auto& [name, c] : others)
        if (code == name) return c;
    return 0;
}

// The one code point `key` spells in UTF-8; none for a key name ("Shift",
// "Dead", "Unidentified") or a malformed string.
std::optional<char32_t> single_code_point(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const Utf8Char c = utf8_next(key);
    if (c.kind != Utf8Char::ok || c.length != key.size()) return std::nullopt;
    return c.code_point;
}

DomKeyResult from(std::optional<KeyStroke> s) {
    if (!s) return {};
    return {DomKeyResult::stroke, *s};
}
}  // namespace

DomKeyResult translate_dom_key(const DomKey& k) {
    const char place = us_place_char(k.code);
    // Ctrl+Break and Ctrl+C ask the program to stop, as in the window.
    if (k.ctrl && (k.code == "Pause" || (place == 'c' && !k.alt))) return {DomKeyResult::stop, {}};
    if (auto special = special_key(k.key)) return from(bios_special_key(*special, KeyMods{k.shift, k.ctrl, k.alt}));
    // Ctrl and Alt combinations carry no text of their own. Ctrl with Alt
    // together is how some systems report AltGr: that types its character.
    if (k.ctrl && !k.alt) return place ? from(bios_ctrl_char(place)) : DomKeyResult{};
    if (k.alt && !k.ctrl) return place ? from(bios_alt_char(place)) : DomKeyResult{};
    if (auto c = single_code_point(k.key)) return from(bios_typed_char(*c));
    return {};
}
