#include "setup/setup_lists.h"

namespace {
constexpr std::uint8_t irq_lines[8] = {2, 3, 5, 7, 10, 11, 12, 15};
constexpr std::uint8_t dma_channels[3] = {0, 1, 3};
constexpr std::uint16_t mixing_rates[8] = {8000, 12000, 16000, 20000, 22000, 28000, 36000, 44100};

// The original Sound Blaster and the Pro cannot mix faster than this.
constexpr std::uint16_t slow_card_rate_limit = 22050;
bool rate_limited_card(std::uint8_t card_type) { return card_type == 1 || card_type == 3; }
}  // namespace

SetupLists initial_setup_lists() {
    SetupLists l;
    l.main = {" Main Menu ", 0, {"Select Hardware", "Save and Exit"}};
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

SoundCardConfig config_from_lists(const SetupLists& l) {
    SoundCardConfig c;
    c.card_type = std::uint8_t(l.card.current);
    c.reserved = 0;
    c.port = std::uint16_t(0x210 + 0x10 * l.port.current);
    c.irq = irq_lines[l.irq.current];
    c.dma = dma_channels[l.dma.current];
    c.rate = mixing_rates[l.rate.current];
    if (rate_limited_card(c.card_type) && c.rate >= slow_card_rate_limit) c.rate = slow_card_rate_limit;
    return c;
}
