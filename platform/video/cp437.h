#pragma once
// Code page 437 as Unicode: the usual symbols for codes 1-31 and 127 (as
// the adapter draws them), code 0 as a blank.
#include <cstdint>
#include <string>

const char* cp437_utf8(std::uint8_t code);
char32_t cp437_unicode(std::uint8_t code);
std::string cp437_to_utf8(const std::uint8_t* bytes, std::size_t n);
// The code whose picture is `c` (1-255; code 0 is never the answer, a blank
// is 32), or -1 when code page 437 has no such character.
int cp437_from_unicode(char32_t c);
