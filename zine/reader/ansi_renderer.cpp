#include "ansi_renderer.h"

#include "console.h"

namespace {
std::uint8_t* text_memory = nullptr;
}

void ansi_init() { text_memory = text_screen(); }
