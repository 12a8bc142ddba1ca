#pragma once
// The adapter's picture: text mode 3 as 720x400 pixels (9-dot cells, 16 scan
// lines a row), computed from the machine's video state alone.
#include <cstdint>
#include <memory>

#include "pc/screen_geometry.h"

class Machine;

constexpr int scan_width = screen::width;
constexpr int scan_height = screen::height;

// Writes 720*400 pixels as 0x00RRGGBB. `frame` sets the blink phases:
// attribute blink every 16 frames (a 32-frame period), the cursor every 8.
void scan_out(const Machine& m, std::uint64_t frame, std::uint32_t* pixels);

// `height` scan lines of the picture the adapter would show if its display
// started at text cell `start`, from scan line `preset` of that row on, with
// the blink phases and the cursor of `frame`: a frontend that keeps parts
// of the page beyond the screen (to glide over them) draws them with this.
void scan_out_from(const Machine& m, std::uint64_t frame, std::uint32_t start, int preset, int height,
                   std::uint32_t* pixels);

// Rows 1 to `rows` of the text page from its first cell, as 720 x rows*16
// pixels, whatever the display start: blinking text shown, no cursor.
void scan_out_page(const Machine& m, int rows, std::uint32_t* pixels);

// Text colour 0-15 as 0xRRGGBB: through the palette registers to a DAC
// entry, whose 0-63 components scale to 0-255 as v*255/63.
std::uint32_t adapter_colour(const Machine& m, int text_colour);

// A hash of everything scan_out reads for this frame: the cells on screen,
// the glyphs, the colours, the display start and the cursor, and the blink
// phases only while something on screen blinks. Equal hashes mean equal
// pictures, so a frontend presents a frame only when this changes.
// `with_phases` false leaves the phases out, for a frontend that lets its
// display do the blinking.
std::uint64_t picture_hash(const Machine& m, std::uint64_t frame, bool with_phases = true);

// scan_out for a frontend that scans frame after frame: where nothing but
// the display start and the preset row scan changed since its last picture
// (an article gliding by), the picture moves by as many scan lines and only
// the lines that came into view are scanned; anything else (a cell, a
// glyph, a colour, the cursor, a blink phase) scans the whole picture. The
// picture is always what scan_out would draw.
class ScrollingScanOut {
public:
    ScrollingScanOut();
    // The picture of `frame` (720*400 pixels, kept until the next call).
    const std::uint32_t* scan(const Machine& m, std::uint64_t frame);

private:
    std::unique_ptr<std::uint32_t[]> picture_;
    bool valid_ = false;
    std::uint64_t rest_hash_ = 0;  // everything but the display start and preset
    std::uint32_t start_ = 0;
    int preset_ = 0;
};

// Text rows the scan-out reaches below the display start: 25, and a 26th
// (or 27th) part row when the preset row scan is set.
int visible_text_rows(const Machine& m);
