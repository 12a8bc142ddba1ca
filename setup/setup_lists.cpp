/*
 * Builds the lists with their starting choices and turns the chosen indexes into a sound card
 * record. The card index is stored as the type itself, while the other values are looked up by
 * index, so the order of the entries must match those tables.
 */
#include "setup/setup_lists.h"

#include "soundkit/sound_cards.h"

SetupLists initial_setup_lists() {
    SetupLists l;
    l.main = {" Main Menu ", 0, {"Select Hardware", "Save and Exit"}};
    // The entries are padded to 19 characters each, so centring them one by one still lines up
    // their left edges.
    l.card = {" Select Soundcard ",
              1,
              {"None               ", "Sound Blaster      ", "Sound Blaster 2.01 ", "Sound Blaster Pro  ",
               "Sound Blaster 16   ", "Gravis Ultrasound  "}};
    l.port = {" Select I/O Port ", 1, {"210", "220", "230", "240", "250", "260", "270", "280"}};
    l.irq = {" Select IRQ Line ", 3, {"IRQ 2 ", "IRQ 3 ", "IRQ 5 ", "IRQ 7 ", "IRQ 10", "IRQ 11", "IRQ 12", "IRQ 15"}};
    l.dma = {" Select DMA Channel ", 1, {"DMA 0", "DMA 1", "DMA 3"}};
    l.rate = {" Select Mixing Rate ",
              2,
              {" 8000 Hz", "12000 Hz", "16000 Hz", "20000 hz", "22000 Hz", "28000 Hz", "36000 Hz", "44100 Hz"}};
    return l;
}

// Lists that were not run still count: their starting or last index goes into the record.
SoundCardConfig config_from_lists(const SetupLists& l) {
    SoundCardConfig c;
    c.card_type = std::uint8_t(l.card.current);
    c.reserved = 0;
    c.port = sound_card::port_at(l.port.current);
    c.irq = sound_card::irq_lines[l.irq.current];
    c.dma = sound_card::dma_channels[l.dma.current];
    c.rate = sound_card::mixing_rates[l.rate.current];
    // Those cards cannot mix faster; the record says what they will do.
    if (sound_card::rate_limited(c.card_type) && c.rate >= sound_card::slow_card_rate_limit)
        c.rate = sound_card::slow_card_rate_limit;
    return c;
}
