#pragma once
// Where the 720x400 picture goes in a window of a given size (in output
// pixels). At 4:3 the picture is first enlarged by whole multiples with
// nearest-neighbour, then scaled linearly into the 4:3 rectangle ("sharp
// bilinear": crisp dots, smooth only at the seams). With square pixels it is
// enlarged by the largest whole multiple that fits.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

struct WindowLayout {
    PixelRect picture;             // where the picture lands, centred
    int stage_w = 0, stage_h = 0;  // the nearest-neighbour enlargement
    // The enlargement is the final picture unless its size differs, in
    // which case a linear scale from it fills `picture`.
    bool needs_linear() const { return stage_w != picture.w || stage_h != picture.h; }
};

WindowLayout window_layout(int output_w, int output_h, bool square_pixels);

struct WindowSize {
    int w = 0, h = 0;
    bool operator==(const WindowSize&) const = default;
};

// A first window size for a desktop whose usable area is usable_w x
// usable_h (0 when unknown): the largest whole multiple (at least 2) that
// leaves room around it, or else the largest 4:3 (or 9:5) size that fits.
WindowSize initial_window_size(int usable_w, int usable_h, bool square_pixels);

// The window of --scale N: N times the picture at 4:3 (720x540) or with
// square pixels (720x400).
WindowSize scaled_window_size(int n, bool square_pixels);
