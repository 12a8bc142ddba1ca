#pragma once
// What the article reader keeps for the whole run: the one ANSI renderer
// (its cursor, parser and the rows an article reached) and the reader's font.
#include <cstdint>

#include "zine/reader/ansi_renderer.h"

struct ReaderState {
    AnsiRenderer ansi;
    std::uint16_t current_font = 0;  // 0-5 from the font bank, 6 the built-in font
};
