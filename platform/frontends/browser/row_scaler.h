#pragma once
// Sharp bilinear scaling, as the window does it (a whole-multiple enlargement
// with nearest-neighbour, then linear into place), of any stretch of scan
// lines of the text page rather than of one 720x400 picture: the page keeps
// the rows it was given at the size they are shown, and a glide through an
// article only moves them. Device rows are counted from the page's first
// scan line, so a row drawn once lines up with its neighbours wherever the
// display starts.
#include <cstdint>
#include <vector>

class RowScaler {
public:
    // The 720x400 screen is shown as `width` x `height` device pixels.
    void set_size(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Where the device rows of page scan line `line` begin: rows of the page
    // are drawn as bands [device_row(16 r), device_row(16 r + 16)).
    int device_row(int line) const;

    // Device rows [y0, y1) in RGBA bytes (`width` pixels a row) into `out`,
    // from `count` scan lines of 0x00RRGGBB pixels starting at page line
    // `first`. Lines the rows would blend with beyond the given ones are
    // taken as the nearest given line.
    void draw(const std::uint32_t* lines, int first, int count, int y0, int y1, std::uint8_t* out);

private:
    // A device pixel (row or column) from two source pixels (lines), `weight`
    // of b in 256ths.
    struct Tap {
        int a = 0, b = 0;
        int weight = 0;
    };
    // Output pixel `out_index` of `out_n` from `source_n` source pixels;
    // `bounded` keeps it within them (across), else the page goes on.
    static Tap tap(long long out_index, int out_n, int source_n, bool bounded);

    int width_ = 0, height_ = 0;
    std::vector<Tap> columns_;
    std::vector<std::uint32_t> widened_;  // the given lines scaled across, RGBA
};
