/*
 * Keeps a sink's bands of the text page in step with the machine while sending as little as
 * possible. Each show() hashes what the whole page shares, such as glyphs, colours and size, and
 * drops everything when that changes; it then hashes each band in view and redraws those whose
 * hash differs. Bands too far outside the view are dropped, and the view position goes out last.
 * The hashes and position held between calls have to mirror what the sink was last told.
 */
#include "frontends/browser/page_picture.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>

#include "frontends/key_overlay.h"
#include "pc/machine.h"
#include "video/scanout.h"

namespace {
constexpr int lines_per_band = PagePicture::lines_per_band;
constexpr int cells_per_row = 80;
constexpr int lines_per_row = 16;
constexpr std::uint32_t cell_mask = 0x3FFF;  // 16K cells of text memory, wrapping

// The cells of page row `row` (from cell `origin`), into the hash.
void hash_cells(XXH3_state_t& state, const Machine& m, std::uint32_t origin, int row) {
    // Text memory is a ring, so a row can straddle its end: with origin 0, row 204 starts at cell
    // 16320 and hashes 64 cells there, then the other 16 from cell 0.
    const std::uint32_t first = (origin + std::uint32_t(row) * cells_per_row) & cell_mask;
    const std::uint32_t part = std::min<std::uint32_t>(cells_per_row, cell_mask + 1 - first);
    XXH3_64bits_update(&state, m.text.bytes.data() + first * 2, part * 2);
    if (part < cells_per_row) XXH3_64bits_update(&state, m.text.bytes.data(), (cells_per_row - part) * 2);
}

bool any_blinking(const Machine& m, std::uint32_t origin, int row) {
    for (std::uint32_t c = 0; c < cells_per_row; ++c)
        if (m.text.bytes[((origin + std::uint32_t(row) * cells_per_row + c) & cell_mask) * 2 + 1] & 0x80) return true;
    return false;
}

bool cursor_shown(const Machine& m) {
    return !m.crtc.cursor_hidden() && m.crtc.cursor_start() <= m.crtc.cursor_end() &&
           m.crtc.cursor_start() < lines_per_row;
}

// Everything a band's picture depends on: the cells of the rows its lines
// and the line on either side (the scaling blends across the seams) belong
// to, and the cursor and the blink phase where they show in them.
std::uint64_t band_hash(const Machine& m, std::uint64_t frame, std::uint32_t origin, int band) {
    const int first_row = std::max(band * lines_per_band - 1, 0) / lines_per_row;
    const int last_row = ((band + 1) * lines_per_band) / lines_per_row;
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    bool blinking = false;
    for (int r = first_row; r <= last_row; ++r) {
        hash_cells(state, m, origin, r);
        blinking = blinking || (m.attributes.blink_enabled && any_blinking(m, origin, r));
    }
    const int cursor_row = int(((m.crtc.cursor_location() - origin) & cell_mask) / cells_per_row);
    const bool cursor = cursor_shown(m) && cursor_row >= first_row && cursor_row <= last_row;
    // The phase value 2 means nothing blinks here, so a still band keeps its hash as the phases
    // turn; blinking cells change it every 16 frames, the cursor every 8.
    const std::uint32_t extra[] = {blinking ? std::uint32_t((frame / 16) % 2) : 2u,
                                   cursor ? std::uint32_t(m.crtc.cursor_location() & cell_mask) : 0xFFFFFFFFu,
                                   cursor ? std::uint32_t(m.crtc.cursor_start() << 8 | m.crtc.cursor_end()) : 0u,
                                   cursor ? std::uint32_t((frame / 8) % 2) : 2u};
    XXH3_64bits_update(&state, extra, sizeof extra);
    return XXH3_64bits_digest(&state);
}
}  // namespace

void PagePicture::show(const Machine& m, std::uint64_t frame, int width, int height, bool overlay, PageSink& sink) {
    const std::uint32_t start = m.crtc.start_address() & cell_mask;
    // The start address splits into whole rows, which go into `top`, and a remainder that shifts
    // every row sideways: 170 gives origin 10, and top 32 plus the preset row scan. Moving by
    // whole rows short of the wrap leaves origin alone, so held bands can be reused.
    const std::uint32_t origin = start % cells_per_row;
    const int top = int(start / cells_per_row) * lines_per_row + m.crtc.preset_row_scan();
    if (width != scaler_.width() || height != scaler_.height()) scaler_.set_size(width, height);

    // What every row shares. With the overlay shown, rows carry it where
    // they are on the screen, so a move draws them anew.
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, m.chargen.block0.data(), m.chargen.block0.size());
    XXH3_64bits_update(&state, m.dac.rgb.data(), m.dac.rgb.size());
    XXH3_64bits_update(&state, m.attributes.palette.data(), m.attributes.palette.size());
    const std::int64_t shared[] = {m.attributes.blink_enabled, scaler_.width(), scaler_.height(), origin,
                                   overlay ? top : -1};
    XXH3_64bits_update(&state, shared, sizeof shared);
    const std::uint64_t look = XXH3_64bits_digest(&state) | 1;  // never 0, which invalidate() leaves
    if (look != look_) {
        sink.drop_all();
        for (HeldBand& b : bands_) b = {};
        look_ = look;
        // No device row is negative, so -1 forces a new view() below.
        shown_y_ = -1;
    }
    // send_band() reads these three members, so they are set before the loop.
    origin_ = origin;
    top_line_ = top;
    overlay_ = overlay;

    // With 400 scan lines and top at 100, bands 1 to 7 are in view.
    const int first = top / lines_per_band, last = (top + scan_height - 1) / lines_per_band;
    const int kept = kept_bands;
    if (bands_.size() < std::size_t(last + kept + 2)) bands_.resize(std::size_t(last + kept + 2));
    if (overlay) {
        screen_.resize(std::size_t(scan_width) * scan_height);
        scan_out(m, frame, screen_.data());
        draw_key_overlay(screen_.data());
    }
    for (int b = first; b <= last; ++b) {
        const std::uint64_t h = band_hash(m, frame, origin, b);
        HeldBand& held = bands_[std::size_t(b)];
        // A kept band outside the view is not rehashed; its old hash is compared once it comes
        // back into view.
        if (held.held && held.hash == h) continue;
        send_band(m, frame, b, sink);
        held = {true, h};
    }
    for (int b = 0; b < int(bands_.size()); ++b) {
        if (!bands_[std::size_t(b)].held || (b >= first - kept && b <= last + kept)) continue;
        sink.drop_band(b);
        bands_[std::size_t(b)] = {};
    }
    const int y = scaler_.device_row(top);
    if (y != shown_y_) {
        sink.view(y);
        shown_y_ = y;
    }
}

void PagePicture::send_band(const Machine& m, std::uint64_t frame, int band, PageSink& sink) {
    const int y0 = scaler_.device_row(band * lines_per_band), y1 = scaler_.device_row((band + 1) * lines_per_band);
    if (y1 <= y0) return;
    // The band's lines and one more on either side, which its edges blend with.
    const int first = std::max(band * lines_per_band - 1, 0), end = (band + 1) * lines_per_band + 1;
    const int count = end - first;
    lines_.resize(std::size_t(count) * scan_width);
    scan_out_from(m, frame, origin_, first, count, lines_.data());
    if (overlay_)
        for (int line = std::max(first, top_line_); line < std::min(end, top_line_ + scan_height); ++line)
            std::copy_n(screen_.data() + std::size_t(line - top_line_) * scan_width, scan_width,
                        lines_.data() + std::size_t(line - first) * scan_width);
    device_.resize(std::size_t(scaler_.width()) * std::size_t(y1 - y0) * 4);
    scaler_.draw(lines_.data(), first, count, y0, y1, device_.data());
    sink.band(band, y0, scaler_.width(), y1 - y0, device_.data());
}
