/*
 * Blanks the whole page, off-screen rows included, with spaces in one attribute.
 */
#include "pc/text_memory.h"

void TextMemory::fill_blank(std::uint8_t attribute) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = 0x20;
        bytes[i + 1] = attribute;
    }
}
