#pragma once
// UTF-8 as the frontends read typed text and the content tools read their
// sources: one decoder, and one treatment of bad input everywhere.
//
// A well-formed sequence gives its code point. Anything else is ill-formed:
// a stray continuation byte, a byte that never starts a sequence (C0, C1,
// F5-FF), a lead byte whose continuation bytes do not all follow, an
// overlong form, a surrogate (U+D800-DFFF) or a value above U+10FFFF. An
// ill-formed part gives no code point and is passed over as a whole: the
// lead byte and the continuation bytes that could still have belonged to it
// (at least one byte), so decoding goes on at the next byte that may start a
// character. A sequence cut off by the end of the input is incomplete: a
// stream (a terminal's bytes) waits for the rest, a whole string counts it
// as ill-formed. What a caller does with an ill-formed part is its own: a
// reader's typing drops it, a source file is refused naming its byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Utf8Char {
    enum Kind { ok, ill_formed, incomplete } kind;
    char32_t code_point;  // when ok
    std::size_t length;   // the bytes it takes (ok) or the part to pass over (ill_formed); 0 when incomplete
};

// The character at the start of `s`, which is not empty.
Utf8Char utf8_next(std::string_view s);

// Every code point of a whole string, ill-formed parts passed over.
std::vector<char32_t> utf8_code_points(std::string_view s);

std::string utf8_encode(char32_t code_point);
