#include "tools/picc/source_text.h"

#include "video/cp437.h"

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
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        int length = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
        if (length == 0 || at + length > text.size()) {
            line.valid = false;
            line.bad_offset = at;
            return line;
        }
        char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                line.valid = false;
                line.bad_offset = at;
                return line;
            }
            code_point = (code_point << 6) | (next & 0x3F);
        }
        static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code_point < shortest[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            line.valid = false;
            line.bad_offset = at;
            return line;
        }
        line.code_points.push_back(code_point);
        at += length;
    }
    return line;
}

std::string encode_utf8(char32_t code_point) {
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
