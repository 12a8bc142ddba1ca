#pragma once
// The sound kit's resident state, as a driver loaded into the program's
// memory keeps it for the whole run. The program's state owns one and hands
// it to every kit operation; kit_init binds it to the console the program
// runs on (the kit's operations keep the timer interrupt out while they
// work) and to the sound output it plays through. Tests read it as it is.
#include <cstdint>
#include <memory>

#include "soundkit/card_memory.h"
#include "soundkit/card_renderer.h"

struct Console;
class AudioOutput;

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
    Console* console = nullptr;
    AudioOutput* output = nullptr;

    std::size_t card_memory_used() const { return card_memory ? card_memory->used() : 0; }
};
