#pragma once
// The picture as the page holds it: bands of the text page (four rows each)
// drawn at the size they are shown (RowScaler), each an image of its own,
// placed one below the other and moved as a whole to wherever the display
// starts. A frame sends only the bands that came into view or changed, so
// an article gliding by costs the page a move of what it has and a band now
// and then, never a whole picture at the shown size; bands out of view are
// dropped again. Few bands keep the page's work for a move small.
#include <cstdint>
#include <vector>

#include "frontends/browser/row_scaler.h"

class Machine;

// Where the rows go (the page, or a test).
class PageSink {
public:
    virtual ~PageSink() = default;
    // Band `band` (a stretch of scan lines of the text page) as `height`
    // device rows of `width` RGBA pixels, the first of them device row `y`
    // of the page.
    virtual void band(int band, int y, int width, int height, const std::uint8_t* rgba) = 0;
    virtual void drop_band(int band) = 0;
    // Every band is dropped (and the ones sent next are at a new size).
    virtual void drop_all() = 0;
    // The device row of the page shown at the top of the screen.
    virtual void view(int y) = 0;
};

class PagePicture {
public:
    // Brings the page in line with the adapter's picture of `frame`, shown
    // as `width` x `height` device pixels, with the F1 key overlay over it
    // when `overlay` is set.
    void show(const Machine& m, std::uint64_t frame, int width, int height, bool overlay, PageSink& sink);
    // The next show() sends everything anew.
    void invalidate() { look_ = 0; }

    static constexpr int lines_per_band = 64;
    // Bands kept beyond the screen on either side, for a glide that turns.
    static constexpr int kept_bands = 1;

private:
    struct HeldBand {
        bool held = false;
        std::uint64_t hash = 0;
    };
    void send_band(const Machine& m, std::uint64_t frame, int band, PageSink& sink);

    RowScaler scaler_;
    std::uint64_t look_ = 0;  // everything the rows share: glyphs, colours, size, ...
    std::uint32_t origin_ = 0;
    int top_line_ = 0;  // page scan line at the top of the screen
    bool overlay_ = false;
    int shown_y_ = -1;
    std::vector<HeldBand> bands_;
    std::vector<std::uint32_t> lines_;   // the scan lines of one band and its margins
    std::vector<std::uint32_t> screen_;  // the screen with the overlay, while it is shown
    std::vector<std::uint8_t> device_;   // one band at the shown size
};
