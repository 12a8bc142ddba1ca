/*
 * Decodes a snapshot's UTF-8 row one code point at a time and maps each to a single byte;
 * screen_text cuts its columns from that result.
 */
#include "tests/menus/screen_test_support.h"

#include "video/cp437.h"

namespace {
// The next code point of UTF-8 text starting at i; i moves past it.
char32_t next_code_point(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The shift leaves the lead byte's payload bits: for E2 94 80, extra is 2, the mask 0x0F, and
    // the result 0x2500.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}
}  // namespace

std::string screen_row(const nlohmann::json& snap, int r) {
    std::string utf8 = ScenarioRun::row(snap, r), out;
    for (std::size_t i = 0; i < utf8.size();) {
        int code = cp437_from_unicode(next_code_point(utf8, i));
        // An unmapped character still yields one byte, so later columns keep their place.
        out += char(code < 0 ? '?' : code);
    }
    return out;
}

std::string screen_text(const nlohmann::json& snap, int x, int r, std::size_t n) {
    // Columns count from 1; a range past the row's end comes back shorter than n.
    return screen_row(snap, r).substr(std::size_t(x - 1), n);
}
