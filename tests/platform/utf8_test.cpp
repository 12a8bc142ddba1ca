// The one UTF-8 decoder: what is well-formed, what is passed over, and what
// waits for more.
#include "video/utf8.h"

#include <gtest/gtest.h>

// The length of an ill-formed result is the number of bytes to pass over. For E0 80 AF it is 1,
// because 80 cannot follow E0 and the lead is dropped alone. For E2 96 and then "A" it is 2,
// because both bytes began a valid character and the "A" must stay for the next call. An
// incomplete result has length 0, so its bytes are kept until more arrive.
TEST(Utf8, EachSequenceIsWellFormedIllFormedOrIncomplete) {
    const struct {
        const char* name;
        std::string bytes;
        Utf8Char::Kind kind;
        char32_t code_point;
        std::size_t length;
    } cases[] = {
        {"ASCII", "A", Utf8Char::ok, 'A', 1},
        {"two bytes", "\xC3\xA9", Utf8Char::ok, 0xE9, 2},
        {"three bytes", "\xE2\x96\xA0", Utf8Char::ok, 0x25A0, 3},
        {"four bytes", "\xF0\x9F\x98\x80", Utf8Char::ok, 0x1F600, 4},
        {"stray continuation byte",
         "\x80"
         "A",
         Utf8Char::ill_formed, 0, 1},
        {"C0 never starts one", "\xC0\xAF", Utf8Char::ill_formed, 0, 1},
        {"F5 never starts one", "\xF5\x80\x80\x80", Utf8Char::ill_formed, 0, 1},
        {"overlong three bytes", "\xE0\x80\xAF", Utf8Char::ill_formed, 0, 1},
        {"surrogate", "\xED\xA0\x80", Utf8Char::ill_formed, 0, 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", Utf8Char::ill_formed, 0, 1},
        {"lead then ASCII",
         "\xE2\x96"
         "A",
         Utf8Char::ill_formed, 0, 2},
        {"cut off", "\xE2\x96", Utf8Char::incomplete, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Char got = utf8_next(c.bytes);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.length, c.length);
        // The other kinds carry no character, so their code_point is not compared.
        if (c.kind == Utf8Char::ok) {
            EXPECT_EQ(got.code_point, c.code_point);
            EXPECT_EQ(utf8_encode(c.code_point), c.bytes);
        }
    }
}

// One stray 80 goes after "a", the pair E2 96 goes after "b", and the lone E2 at the end adds
// nothing to the result.
TEST(Utf8, AWholeStringKeepsTheWellFormedAndPassesOverTheRest) {
    EXPECT_EQ(utf8_code_points("a\x80"
                               "b\xE2\x96"
                               "c\xE2\x96\xA0"
                               "\xE2"),
              (std::vector<char32_t>{'a', 'b', 'c', 0x25A0}));
}
