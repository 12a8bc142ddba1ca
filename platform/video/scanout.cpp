// The scan-out works a text row at a time: each cell of the row is decoded
// once (colours, glyph, blink, cursor), then its scan lines are expanded
// with a table of 8-pixel masks, so the inner loop is branch-free selects
// the compiler turns into vector code.
#include "video/scanout.h"

#define XXH_INLINE_ALL  // header-only: the hash is inlined into the per-frame check
#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "video/fresh_pages.h"

namespace {
constexpr int cells_per_row = screen::columns;
constexpr int lines_per_row = screen::scan_lines_per_row;
constexpr std::uint32_t cell_mask = 0x3FFF;  // 16K cells of text memory, wrapping

// expand[bits][x] is all ones where dot x (0 = leftmost) of the glyph byte is set.
struct DotMasks {
    std::uint32_t expand[256][8];
    DotMasks() {
        for (int b = 0; b < 256; ++b)
            for (int x = 0; x < 8; ++x) expand[b][x] = (b & (0x80 >> x)) ? 0xFFFFFFFFu : 0u;
    }
};
const DotMasks dots;

struct CellLook {
    std::uint32_t bg;
    std::uint32_t diff;         // fg ^ bg
    const std::uint8_t* glyph;  // 32 bytes, nullptr when the foreground is blinked off
    bool ninth_copies;          // line-graphics codes repeat dot 8 in dot 9
};

bool blink_off_phase(std::uint64_t frame) { return (frame / 16) % 2 == 1; }
bool cursor_on_phase(std::uint64_t frame) { return (frame / 8) % 2 == 0; }

// The cursor's cell and scan lines when the CRTC shows one at all.
struct CursorLines {
    bool shown = false;
    std::uint32_t cell = 0;
    int first = 0, last = -1;
};
CursorLines cursor_lines(const Machine& m) {
    CursorLines c;
    c.shown = !m.crtc.cursor_hidden() && m.crtc.cursor_start() <= m.crtc.cursor_end() &&
              m.crtc.cursor_start() < lines_per_row;
    c.cell = m.crtc.cursor_location() & cell_mask;
    c.first = m.crtc.cursor_start();
    c.last = m.crtc.cursor_end();
    return c;
}
}  // namespace

std::uint32_t adapter_colour(const Machine& m, int text_colour) {
    const std::uint8_t* e = &m.dac.rgb[std::size_t(m.attributes.palette[std::size_t(text_colour & 15)] & 0x3F) * 3];
    auto scale = [](std::uint8_t v) { return std::uint32_t(v & 0x3F) * 255 / 63; };
    return scale(e[0]) << 16 | scale(e[1]) << 8 | scale(e[2]);
}

int visible_text_rows(const Machine& m) {
    const int last_line = scan_height - 1 + m.crtc.preset_row_scan();
    return last_line / lines_per_row + 1;
}

// An AVX2 clone beside the plain one where the processor may have it (not
// in the browser's WebAssembly).
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define EXPANSION_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define EXPANSION_CLONES
#endif

namespace {
// `height` scan lines from text cell `start`, the first row shown from its
// line `preset`; blinking text hidden or not, the cursor drawn or not.
// Eight dots go through at a time where AVX2 is there.
EXPANSION_CLONES void scan_rows(const Machine& m, std::uint32_t start, int preset, int height, bool hide_blinking,
                                bool cursor_now, std::uint32_t* pixels) {
    std::uint32_t colour[16];
    for (int i = 0; i < 16; ++i) colour[i] = adapter_colour(m, i);
    const bool blink = m.attributes.blink_enabled;
    hide_blinking = hide_blinking && blink;
    const CursorLines cursor = cursor_lines(m);
    cursor_now = cursor_now && cursor.shown;
    const std::uint8_t* mem = m.text.bytes.data();
    const std::uint8_t* glyphs = m.chargen.block0.data();
    static const std::uint8_t empty[CharGenerator::glyph_bytes] = {};

    CellLook look[cells_per_row];
    // The preset row scan moves the picture up by that many scan lines: the
    // first row shows from its line `preset % 16`, and a part row shows at
    // the bottom.
    int y = 0;
    int first_scan = preset % lines_per_row;
    for (int page_row = preset / lines_per_row; y < height; ++page_row, first_scan = 0) {
        int cursor_col = -1;
        for (int col = 0; col < cells_per_row; ++col) {
            const std::uint32_t cell = (start + std::uint32_t(page_row * cells_per_row + col)) & cell_mask;
            const std::uint8_t ch = mem[cell * 2], attr = mem[cell * 2 + 1];
            const std::uint32_t fg = colour[attr & 0x0F];
            const std::uint32_t bg = colour[blink ? (attr >> 4) & 7 : attr >> 4];
            CellLook& l = look[col];
            l.bg = bg;
            l.diff = fg ^ bg;
            l.glyph = (hide_blinking && (attr & 0x80)) ? empty : glyphs + ch * CharGenerator::glyph_bytes;
            l.ninth_copies = ch >= 0xC0 && ch <= 0xDF;
            if (cursor_now && cell == cursor.cell) cursor_col = col;
        }
        const int lines = std::min(lines_per_row - first_scan, height - y);
        for (int i = 0; i < lines; ++i, ++y) {
            const int scan = first_scan + i;
            std::uint32_t* out = pixels + std::size_t(y) * scan_width;
            for (int col = 0; col < cells_per_row; ++col, out += 9) {
                const CellLook& l = look[col];
                const std::uint8_t bits = l.glyph[scan];
                const std::uint32_t* mask = dots.expand[bits];
                for (int x = 0; x < 8; ++x) out[x] = l.bg ^ (mask[x] & l.diff);
                out[8] = l.bg ^ ((l.ninth_copies && (bits & 1)) ? l.diff : 0);
            }
            // The cursor covers all nine dots of its scan lines in the
            // cell's foreground colour, blinking or not.
            if (cursor_col >= 0 && scan >= cursor.first && scan <= cursor.last) {
                const CellLook& l = look[cursor_col];
                std::uint32_t* c = pixels + std::size_t(y) * scan_width + std::size_t(cursor_col) * 9;
                for (int x = 0; x < 9; ++x) c[x] = l.bg ^ l.diff;
            }
        }
    }
}
}  // namespace

void scan_out(const Machine& m, std::uint64_t frame, std::uint32_t* pixels) {
    scan_rows(m, m.crtc.start_address(), m.crtc.preset_row_scan(), scan_height, blink_off_phase(frame),
              cursor_on_phase(frame), pixels);
}

void scan_out_from(const Machine& m, std::uint64_t frame, std::uint32_t start, int preset, int height,
                   std::uint32_t* pixels) {
    scan_rows(m, start & cell_mask, preset, height, blink_off_phase(frame), cursor_on_phase(frame), pixels);
}

void scan_out_page(const Machine& m, int rows, std::uint32_t* pixels) {
    scan_rows(m, 0, 0, rows * lines_per_row, false, false, pixels);
}

namespace {
// The character generator, the DAC and the palette registers, into a hash.
void hash_glyphs_and_colours(XXH3_state_t& state, const Machine& m) {
    XXH3_64bits_update(&state, m.chargen.block0.data(), m.chargen.block0.size());
    XXH3_64bits_update(&state, m.dac.rgb.data(), m.dac.rgb.size());
    XXH3_64bits_update(&state, m.attributes.palette.data(), m.attributes.palette.size());
}
}  // namespace

ScrollingScanOut::ScrollingScanOut() : picture_(fresh_pixels(std::size_t(scan_width) * scan_height)) {}

const std::uint32_t* ScrollingScanOut::scan(const Machine& m, std::uint64_t frame) {
    const std::uint32_t start = m.crtc.start_address() & cell_mask;
    const int preset = m.crtc.preset_row_scan();
    const bool hide_blinking = blink_off_phase(frame), cursor_now = cursor_on_phase(frame);

    // Everything the picture depends on but where it starts: all of the
    // text memory (so any part may come into view), glyphs, colours, the
    // cursor and the phases that could show.
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, m.text.bytes.data(), m.text.bytes.size());
    hash_glyphs_and_colours(state, m);
    const CursorLines cursor = cursor_lines(m);
    const std::uint32_t regs[] = {m.attributes.blink_enabled,
                                  m.attributes.blink_enabled && hide_blinking,
                                  cursor.shown,
                                  cursor.shown ? cursor.cell : 0,
                                  cursor.shown ? std::uint32_t(cursor.first) : 0,
                                  cursor.shown ? std::uint32_t(cursor.last) : 0,
                                  cursor.shown && cursor_now};
    XXH3_64bits_update(&state, regs, sizeof regs);
    const std::uint64_t rest = XXH3_64bits_digest(&state);

    // How many scan lines the picture moved up (down when negative): the
    // starts must lie whole rows apart, as the text memory wraps by cells.
    long long moved = scan_height;  // too far: scan it all
    if (valid_ && rest == rest_hash_) {
        const std::uint32_t ahead = (start - start_) & cell_mask, behind = (start_ - start) & cell_mask;
        if (ahead % cells_per_row == 0)
            moved = (long long)(ahead / cells_per_row) * lines_per_row + (preset - preset_);
        else if (behind % cells_per_row == 0)
            moved = -(long long)(behind / cells_per_row) * lines_per_row + (preset - preset_);
    }
    std::uint32_t* pixels = picture_.get();
    const std::size_t line = scan_width;
    if (moved == 0) {
        // The same picture.
    } else if (moved > 0 && moved < scan_height) {
        const int kept = scan_height - int(moved);
        std::memmove(pixels, pixels + std::size_t(moved) * line, std::size_t(kept) * line * 4);
        scan_rows(m, start, preset + kept, int(moved), hide_blinking, cursor_now, pixels + std::size_t(kept) * line);
    } else if (moved < 0 && -moved < scan_height) {
        const int kept = scan_height + int(moved);
        std::memmove(pixels + std::size_t(-moved) * line, pixels, std::size_t(kept) * line * 4);
        scan_rows(m, start, preset, int(-moved), hide_blinking, cursor_now, pixels);
    } else {
        scan_rows(m, start, preset, scan_height, hide_blinking, cursor_now, pixels);
    }
    valid_ = true;
    rest_hash_ = rest;
    start_ = start;
    preset_ = preset;
    return pixels;
}

std::uint64_t picture_hash(const Machine& m, std::uint64_t frame, bool with_phases) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);

    // The cells on screen, in the order the scan-out reads them (the text
    // memory wraps), and whether any of them blinks.
    const std::uint32_t start = m.crtc.start_address() & cell_mask;
    const std::uint32_t cells = std::uint32_t(visible_text_rows(m) * cells_per_row);
    const std::uint8_t* mem = m.text.bytes.data();
    const std::uint32_t first_part = std::min(cells, (cell_mask + 1) - start);
    XXH3_64bits_update(&state, mem + start * 2, first_part * 2);
    if (first_part < cells) XXH3_64bits_update(&state, mem, (cells - first_part) * 2);
    bool any_blinking = false;
    if (m.attributes.blink_enabled)
        for (std::uint32_t i = 0; i < cells && !any_blinking; ++i)
            any_blinking = (mem[((start + i) & cell_mask) * 2 + 1] & 0x80) != 0;

    hash_glyphs_and_colours(state, m);

    const CursorLines cursor = cursor_lines(m);
    struct {
        std::uint32_t start, cursor_cell;
        std::int32_t preset, cursor_first, cursor_last;
        std::uint8_t blink_enabled, cursor_shown, blink_phase, cursor_phase;
    } regs;
    std::memset(&regs, 0, sizeof regs);
    regs.start = start;
    regs.preset = m.crtc.preset_row_scan();
    regs.blink_enabled = m.attributes.blink_enabled;
    // A cursor counts only while it lies on the screen.
    const std::uint32_t offset = (cursor.cell - start) & cell_mask;
    regs.cursor_shown = cursor.shown && offset < cells;
    if (regs.cursor_shown) {
        regs.cursor_cell = cursor.cell;
        regs.cursor_first = cursor.first;
        regs.cursor_last = cursor.last;
    }
    if (with_phases) {
        regs.blink_phase = any_blinking && blink_off_phase(frame);
        regs.cursor_phase = regs.cursor_shown && cursor_on_phase(frame);
    }
    XXH3_64bits_update(&state, &regs, sizeof regs);
    return XXH3_64bits_digest(&state);
}
