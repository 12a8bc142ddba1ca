/*
 * Decodes UTF-8 one character at a time and encodes single code points. The lead byte picks the
 * sequence length and the range of the second byte, and the decoder then folds in six bits from
 * each continuation byte. The whole-string decoder repeats that step, moving on by the length each
 * result reports.
 */
#include "video/utf8.h"

namespace {
// The range the second byte of a sequence must fall in, by its lead byte:
// it is what rules out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
    std::size_t length;
    unsigned char low, high;
};
Lead lead_of(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};  // a continuation byte, C0, C1 or F5-FF
}
}  // namespace

Utf8Char utf8_next(std::string_view s) {
    const auto first = static_cast<unsigned char>(s[0]);
    const Lead lead = lead_of(first);
    if (lead.length == 0) return {Utf8Char::ill_formed, 0, 1};
    if (lead.length == 1) return {Utf8Char::ok, first, 1};
    // Shifting 0x7F by the length leaves the lead byte's payload bits: 0x1F for 2, 0x0F for 3,
    // 0x07 for 4. E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = first & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i >= s.size()) return {Utf8Char::incomplete, 0, 0};
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned char low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
        // The offending byte is not counted, so decoding resumes on it: E2 41 passes over one byte
        // and then reads 'A'.
        if (b < low || b > high) return {Utf8Char::ill_formed, 0, i};
        c = c << 6 | (b & 0x3F);
    }
    return {Utf8Char::ok, c, lead.length};
}

std::vector<char32_t> utf8_code_points(std::string_view s) {
    std::vector<char32_t> out;
    while (!s.empty()) {
        const Utf8Char c = utf8_next(s);
        if (c.kind == Utf8Char::incomplete) break;  // cut off at the end: nothing more follows
        if (c.kind == Utf8Char::ok) out.push_back(c.code_point);
        // The length is at least 1 here, so the loop ends; only an incomplete result carries 0,
        // and that has already left the loop.
        s.remove_prefix(c.length);
    }
    return out;
}

std::string utf8_encode(char32_t code_point) {
    std::string out;
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}
