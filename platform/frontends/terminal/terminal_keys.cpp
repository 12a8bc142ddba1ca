#include "frontends/terminal/terminal_keys.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "frontends/bios_keys.h"
#include "video/utf8.h"

namespace {
constexpr char esc = 0x1B;
constexpr std::size_t incomplete = 0;
constexpr std::size_t longest_sequence = 64;  // longer is noise, not a key

void add(std::vector<TerminalKey>& out, std::optional<KeyStroke> k) {
    if (k) out.push_back({TerminalKey::key, *k});
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
KeyMods modifiers(int param) {
    const int m = param > 1 ? param - 1 : 0;
    return {(m & 1) != 0, (m & 4) != 0, (m & 2) != 0};
}

std::optional<PcKey> cursor_key(char final_byte) {
    switch (final_byte) {
        case 'A':
            return PcKey::up;
        case 'B':
            return PcKey::down;
        case 'C':
            return PcKey::right;
        case 'D':
            return PcKey::left;
        case 'H':
            return PcKey::home;
        case 'F':
            return PcKey::end;
        case 'P':
            return PcKey::f1;
        case 'Q':
            return PcKey::f2;
        case 'R':
            return PcKey::f3;
        case 'S':
            return PcKey::f4;
        default:
            return std::nullopt;
    }
}

// The number of a "CSI n ~" key.
std::optional<PcKey> tilde_key(int n) {
    switch (n) {
        case 1:
        case 7:
            return PcKey::home;
        case 2:
            return PcKey::insert;
        case 3:
            return PcKey::del;
        case 4:
        case 8:
            return PcKey::end;
        case 5:
            return PcKey::page_up;
        case 6:
            return PcKey::page_down;
        case 11:
            return PcKey::f1;
        case 12:
            return PcKey::f2;
        case 13:
            return PcKey::f3;
        case 14:
            return PcKey::f4;
        case 15:
            return PcKey::f5;
        case 17:
            return PcKey::f6;
        case 18:
            return PcKey::f7;
        case 19:
            return PcKey::f8;
        case 20:
            return PcKey::f9;
        case 21:
            return PcKey::f10;
        case 23:
            return PcKey::f11;
        case 24:
            return PcKey::f12;
        default:
            return std::nullopt;
    }
}

// "ESC [ params final". Unknown sequences (focus reports, answers to
// queries) are swallowed whole.
// A mouse report (the frontend asks for them to get the wheel): wheel up and
// down are the Up and Down keys, everything else is dropped. `button` as the
// terminal counts it, with the Shift, Alt and Ctrl bits.
void add_mouse_button(std::vector<TerminalKey>& out, int button) {
    const int plain = button & ~(4 | 8 | 16);
    if (plain == 64) add(out, bios_special_key(PcKey::up, {}));
    if (plain == 65) add(out, bios_special_key(PcKey::down, {}));
}

std::size_t parse_csi(std::string_view s, std::vector<TerminalKey>& out) {
    if (s.size() < 3) return incomplete;
    if (s[2] == 'M') {  // the classic mouse report: ESC [ M, then button, column and row as bytes + 32
        if (s.size() < 6) return incomplete;
        add_mouse_button(out, static_cast<unsigned char>(s[3]) - 32);
        return 6;
    }
    if (s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
        if (s.size() < 4) return incomplete;
        if (s[3] >= 'A' && s[3] <= 'E') add(out, bios_special_key(PcKey(int(PcKey::f1) + (s[3] - 'A')), {}));
        return 4;
    }
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
    if (i == s.size()) return s.size() > longest_sequence ? s.size() : incomplete;
    const char final_byte = s[i];
    if (final_byte < 0x40 || final_byte > 0x7E) return i;  // malformed: drop what came before
    int params[2] = {0, 0};
    int count = 0;
    for (std::size_t j = 2; j < i && count < 2; ++j) {
        if (s[j] == ';')
            ++count;
        else if (s[j] >= '0' && s[j] <= '9')
            params[count] = std::min(params[count] * 10 + (s[j] - '0'), 1000);
    }
    if (s[2] == '<') {  // the SGR mouse report: ESC [ < button ; column ; row M (press) or m (release)
        if (final_byte == 'M') add_mouse_button(out, params[0]);
        return i + 1;
    }
    const KeyMods mods = modifiers(params[1]);
    if (final_byte == '~') {
        if (auto k = tilde_key(params[0])) add(out, bios_special_key(*k, mods));
    } else if (final_byte == 'Z') {
        add(out, bios_special_key(PcKey::tab, {true, false, false}));
    } else if (auto k = cursor_key(final_byte)) {
        add(out, bios_special_key(*k, mods));
    }
    return i + 1;
}

// "ESC O x": cursor and function keys in application mode, and the keypad.
std::size_t parse_ss3(std::string_view s, std::vector<TerminalKey>& out) {
    if (s.size() < 3) return incomplete;
    const char c = s[2];
    if (auto k = cursor_key(c))
        add(out, bios_special_key(*k, {}));
    else if (c == 'M')
        add(out, bios_special_key(PcKey::enter, {}));
    else if (c >= 'j' && c <= 'y')
        add(out, bios_typed_char(char32_t("*+,-./0123456789"[c - 'j'])));
    return 3;
}

std::size_t parse_escape(std::string_view s, std::vector<TerminalKey>& out) {
    if (s.size() < 2) return incomplete;
    switch (s[1]) {
        case '[':
            return parse_csi(s, out);
        case 'O':
            return parse_ss3(s, out);
        case esc:  // Esc pressed twice: the first is a key of its own
            add(out, bios_special_key(PcKey::esc, {}));
            return 1;
        case 0x7F:
            add(out, bios_special_key(PcKey::backspace, {false, false, true}));
            return 2;
        case '\r':
            add(out, bios_special_key(PcKey::enter, {false, false, true}));
            return 2;
        default:  // Alt with a character key
            add(out, bios_alt_char(s[1]));
            return 2;
    }
}

// A character typed or pasted; the rest of it may still be on its way, and
// an ill-formed part is dropped.
std::size_t parse_utf8(std::string_view s, std::vector<TerminalKey>& out) {
    const Utf8Char c = utf8_next(s);
    if (c.kind == Utf8Char::incomplete) return incomplete;
    if (c.kind == Utf8Char::ok) add(out, bios_typed_char(c.code_point));
    return c.length;
}

// One key from the start of `s`; the bytes used, or `incomplete`.
std::size_t parse_one(std::string_view s, std::vector<TerminalKey>& out) {
    const auto b = static_cast<unsigned char>(s[0]);
    switch (b) {
        case esc:
            return parse_escape(s, out);
        case 0x03:
            out.push_back({TerminalKey::stop, {3, 0x2E}});
            return 1;
        case '\r':
            add(out, bios_special_key(PcKey::enter, {}));
            return 1;
        case '\n':
            add(out, bios_special_key(PcKey::enter, {false, true, false}));
            return 1;
        case '\t':
            add(out, bios_special_key(PcKey::tab, {}));
            return 1;
        case 0x7F:
        case 0x08:
            add(out, bios_special_key(PcKey::backspace, {}));
            return 1;
        case 0x00:
            add(out, bios_ctrl_char('@'));
            return 1;
        case 0x1C:
            add(out, bios_ctrl_char('\\'));
            return 1;
        case 0x1D:
            add(out, bios_ctrl_char(']'));
            return 1;
        case 0x1E:
            add(out, bios_ctrl_char('^'));
            return 1;
        case 0x1F:
            add(out, bios_ctrl_char('_'));
            return 1;
        default:
            break;
    }
    if (b < 0x20) {
        add(out, bios_ctrl_char(char('a' + b - 1)));
        return 1;
    }
    if (b < 0x80) {
        add(out, bios_typed_char(b));
        return 1;
    }
    return parse_utf8(s, out);
}
}  // namespace

void TerminalKeyReader::decode(std::vector<TerminalKey>& out, bool flush) {
    std::size_t pos = 0;
    while (pos < buffer_.size()) {
        std::string_view rest(buffer_.data() + pos, buffer_.size() - pos);
        std::size_t used = parse_one(rest, out);
        if (used == incomplete) {
            if (!flush) break;
            // Nothing more came: an Esc stands alone, a cut-off character is lost.
            if (rest[0] == esc) add(out, bios_special_key(PcKey::esc, {}));
            used = 1;
        }
        pos += used;
    }
    buffer_.erase(0, pos);
}

void TerminalKeyReader::feed(const char* bytes, std::size_t n, std::uint64_t now_ns, std::vector<TerminalKey>& out) {
    if (n == 0) return idle(now_ns, out);
    buffer_.append(bytes, n);
    waiting_since_ns_ = now_ns;
    decode(out, false);
}

void TerminalKeyReader::idle(std::uint64_t now_ns, std::vector<TerminalKey>& out) {
    if (!buffer_.empty() && now_ns - waiting_since_ns_ >= esc_timeout_ns) decode(out, true);
}
