#pragma once
// The six lists of the setup program and how their choices become the
// sound card record.
#include "setup/choice_list.h"
#include "soundkit/sound_card_config.h"
#include "soundkit/sound_cards.h"

struct SetupLists {
    ChoiceList main, card, port, irq, dma, rate;
};

// The lists as a run starts: Sound Blaster at 0x220, IRQ 7, DMA 1, 16000 Hz.
SetupLists initial_setup_lists();

// Index of the main list when the user chose to save, and when the user left
// with Esc (the main list's index doubles as the outcome of the run).
constexpr std::uint16_t main_save_and_exit = 1;
constexpr std::uint16_t main_aborted = 2;

// Card types as the card list numbers them (the list's order is the type's).
constexpr std::uint16_t card_none = sound_card::none;
constexpr std::uint16_t card_gravis_ultrasound = sound_card::gravis_ultrasound;

SoundCardConfig config_from_lists(const SetupLists& lists);
