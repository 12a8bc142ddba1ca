#include "tools/picc/source_text.h"

#include "video/cp437.h"
#include "video/utf8.h"

namespace {

// Look-alikes that editors and keyboards tend to produce instead.
struct Alias {
    char32_t code_point;
    std::uint8_t code;
};
constexpr Alias aliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
};

}  // namespace

std::optional<std::uint8_t> source_code_of(char32_t code_point) {
    for (const Alias& alias : aliases)
        if (alias.code_point == code_point) return alias.code;
    const int code = cp437_from_unicode(code_point);
    if (code < 0) return std::nullopt;
    return static_cast<std::uint8_t>(code);
}

Utf8Line decode_utf8(std::string_view text) {
    Utf8Line line;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_next(text.substr(at));
        if (c.kind != Utf8Char::ok) {
            line.valid = false;
            line.bad_offset = at;
            return line;
        }
        line.code_points.push_back(c.code_point);
        at += c.length;
    }
    return line;
}
