/*
 * Resolves the 16 attribute colours through palette and DAC once per picture, then walks the scan
 * lines, finding for each the text cells it crosses and writing nine pixels per cell. Nothing is
 * kept between calls: the blink and cursor phases come from the frame number, so equal machine
 * state and frame give equal pixels.
 */
#include "scanout.h"

#include "machine.h"

void scan_out(const Machine& m, std::uint64_t frame, std::uint32_t* pixels) {
    std::uint32_t colour[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* e = &m.dac.rgb[std::size_t(m.attributes.palette[i] & 0x3F) * 3];
        // Widens a 6-bit DAC level to 8 bits: 63 becomes 255, 32 becomes 129.
        auto c = [](std::uint8_t v) { return std::uint32_t(v & 0x3F) * 255 / 63; };
        colour[i] = c(e[0]) << 16 | c(e[1]) << 8 | c(e[2]);
    }
    const bool blink_off_phase = (frame / 16) % 2 == 1;
    const bool cursor_phase_on = (frame / 8) % 2 == 0;
    const std::uint16_t start = m.crtc.start_address();
    const int preset = m.crtc.preset_row_scan();
    const std::uint16_t cursor_cell = m.crtc.cursor_location();
    const int cursor_first = m.crtc.cursor_start(), cursor_last = m.crtc.cursor_end();
    const bool cursor_shown = !m.crtc.cursor_hidden() && cursor_phase_on;
    const std::uint8_t* mem = m.text.bytes.data();
    const std::uint8_t* glyphs = m.chargen.block0.data();

    for (int y = 0; y < scan_height; ++y) {
        // The preset shifts the picture up: with 5, the bottom line is 404, scan 4 of a 26th row.
        const int line = y + preset;
        const int row = line / 16, scan = line % 16;
        std::uint32_t* out = pixels + std::size_t(y) * scan_width;
        for (int col = 0; col < 80; ++col) {
            const std::uint16_t cell_index = std::uint16_t((start + row * 80 + col) & 0x3FFF);
            const std::uint8_t ch = mem[cell_index * 2];
            const std::uint8_t attr = mem[cell_index * 2 + 1];
            std::uint32_t fg = colour[attr & 0x0F];
            // With blink enabled bit 7 is no longer background: 0x9E gives background 1, otherwise
            // 9.
            std::uint32_t bg = colour[m.attributes.blink_enabled ? (attr >> 4) & 7 : attr >> 4];
            std::uint8_t bits = glyphs[ch * CharGenerator::glyph_bytes + scan];
            if (m.attributes.blink_enabled && (attr & 0x80) && blink_off_phase) bits = 0;
            // Line-graphics codes repeat their 8th dot in the 9th; the
            // cursor covers all nine.
            bool ninth = ch >= 0xC0 && ch <= 0xDF && (bits & 1);
            // Tested after blinking has cleared the bits, so the cursor still shows on a
            // blinked-off character.
            if (cursor_shown && cell_index == cursor_cell && scan >= cursor_first && scan <= cursor_last) {
                bits = 0xFF;
                ninth = true;
            }
            for (int b = 0; b < 8; ++b) out[b] = (bits & (0x80 >> b)) ? fg : bg;
            out[8] = ninth ? fg : bg;
            out += 9;
        }
    }
}
