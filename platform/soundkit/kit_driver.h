#pragma once
// The sound kit's resident state, as a driver loaded into the program's
// memory keeps it for the whole run. The program's state object owns one and
// attaches it before the kit is used; a test attaches a fresh one.
#include <cstdint>
#include <memory>

#include "soundkit/card_memory.h"
#include "soundkit/card_renderer.h"

struct KitDriver {
    bool initialised = false;
    bool playing = false;
    int type = 0;  // 0 silent, 1-4 Sound Blaster family, 5 Gravis Ultrasound
    CardCharacter card;
    std::uint8_t volume = 255;
    std::uint16_t voices = 0;
    std::uint8_t amplification = 0;
    std::unique_ptr<CardMemory> card_memory;
    std::unique_ptr<CardRenderer> renderer;
    std::uint64_t polls = 0;  // polls of an initialised kit over the whole run
};

// The driver the kit's operations use from now on (none: every operation
// acts as on an uninitialised kit and kit_init fails).
void kit_attach(KitDriver* driver);
