/*
 * Turns a key script into a list of items: keys with their ASCII and scan codes, stops, waits and
 * snapshot requests. parse_key_script walks the text once from left to right. Quoted text becomes
 * one key per byte; anything else is cut at the next blank and tried as a named key first, then as
 * a command. The first error ends the walk but leaves the items gathered so far in the result, so
 * a caller has to look at error before using them.
 */
#include "frontends/key_script.h"

#include <cctype>
#include <cstring>

namespace {
struct NamedKey {
    const char* name;
    std::uint8_t ascii, scan;
};
// Names match exactly, case included. Keys without a character have ascii 0 and differ by scan
// alone.
const NamedKey named_keys[] = {
    {"Enter", 13, 0x1C}, {"Esc", 27, 0x01}, {"Space", 32, 0x39}, {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
    {"Up", 0, 0x48},     {"Down", 0, 0x50}, {"Left", 0, 0x4B},   {"Right", 0, 0x4D},     {"Home", 0, 0x47},
    {"End", 0, 0x4F},    {"PgUp", 0, 0x49}, {"PgDn", 0, 0x51},   {"Ins", 0, 0x52},       {"Del", 0, 0x53},
};

// Digits only, so a sign, a blank or an empty text is refused; out is written only on success.
bool parse_number(const std::string& s, unsigned long max, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    unsigned long v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > max) return false;
    out = std::uint32_t(v);
    return true;
}
}  // namespace

std::uint8_t scan_code_of(std::uint8_t ascii) {
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    static const std::uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
    char c = char(std::tolower(ascii));
    static const char* shifted = "!@#$%^&*()_+";
    // strchr also finds the terminating zero, so c is tested too; otherwise code 0 would get a
    // scan code. '!' at index 0 gives 0x02, the key of '1'; 'S' becomes 's', index 1 in the third
    // row, and gives 0x1E + 1 = 0x1F.
    if (const char* p = std::strchr(shifted, c); p && c) return std::uint8_t(0x02 + (p - shifted));
    for (int r = 0; r < 4; ++r)
        if (const char* p = std::strchr(rows[r], c); p && c) return std::uint8_t(first_scan[r] + (p - rows[r]));
    if (ascii == ' ') return 0x39;
    if (ascii == 13) return 0x1C;
    if (ascii == 27) return 0x01;
    if (ascii == 8) return 0x0E;
    if (ascii == 9) return 0x0F;
    return 0;
}

std::optional<ScriptItem> named_key(const std::string& name) {
    for (const auto& k : named_keys)
        if (name == k.name) return ScriptItem{ScriptItem::key, k.ascii, k.scan, 0};
    return std::nullopt;
}

KeyScriptResult parse_key_script(const std::string& script) {
    KeyScriptResult result;
    std::size_t i = 0;
    while (i < script.size()) {
        if (std::isspace(static_cast<unsigned char>(script[i]))) {
            ++i;
            continue;
        }
        if (script[i] == '"') {
            std::size_t j = i + 1;
            bool closed = false;
            while (j < script.size()) {
                char c = script[j];
                // A backslash before anything but a quote or another backslash is typed as itself.
                if (c == '\\' && j + 1 < script.size() && (script[j + 1] == '"' || script[j + 1] == '\\')) {
                    c = script[j + 1];
                    j += 2;
                } else if (c == '"') {
                    closed = true;
                    ++j;
                    break;
                } else {
                    ++j;
                }
                auto a = std::uint8_t(c);
                result.items.push_back({ScriptItem::key, a, scan_code_of(a), 0});
            }
            if (!closed) {
                result.error = "unterminated text in key script: " + script.substr(i);
                return result;
            }
            // The next token may follow the closing quote without a blank.
            i = j;
            continue;
        }
        std::size_t j = i;
        while (j < script.size() && !std::isspace(static_cast<unsigned char>(script[j]))) ++j;
        std::string token = script.substr(i, j - i);
        i = j;
        std::uint32_t n = 0;
        if (auto k = named_key(token)) {
            result.items.push_back(*k);
        } else if (token == "Ctrl-Break") {
            result.items.push_back({ScriptItem::stop, 0, 0, 0});
        } else if (token == "snap") {
            result.items.push_back({ScriptItem::snap, 0, 0, 0});
        } else if (token.rfind("wait:", 0) == 0 && parse_number(token.substr(5), 3600000, n)) {
            result.items.push_back({ScriptItem::wait, 0, 0, n});
        } else if (token.rfind("char:", 0) == 0 && parse_number(token.substr(5), 255, n) && n >= 1) {
            result.items.push_back({ScriptItem::key, std::uint8_t(n), scan_code_of(std::uint8_t(n)), 0});
        } else {
            result.error = "unknown key script token: " + token;
            return result;
        }
    }
    return result;
}
