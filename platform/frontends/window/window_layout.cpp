/*
 * Computes where the picture lands in an output and what size the window gets, in integer
 * arithmetic that rounds down. The layout pairs a centred target rectangle with a stage sized in
 * whole multiples of the picture, never below one. The window sizes use the same aspect, so a
 * window made from them is filled by the picture or nearly so.
 */
#include "frontends/window/window_layout.h"

#include <algorithm>

#include "video/scanout.h"

namespace {
// The largest rectangle of aspect aw:ah inside w x h, centred.
PixelRect fit(int w, int h, int aw, int ah) {
    PixelRect r;
    // Cross-multiplied to compare aspects without dividing: 1920x1080 at 4:3 gives 5760 > 4320, so
    // height limits and the result is 1440x1080 at x = 240.
    if (long(w) * ah > long(h) * aw) {
        r.h = h;
        r.w = int(long(h) * aw / ah);
    } else {
        r.w = w;
        r.h = int(long(w) * ah / aw);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}
}  // namespace

WindowLayout window_layout(int output_w, int output_h, bool square_pixels) {
    WindowLayout l;
    output_w = std::max(output_w, 1);
    output_h = std::max(output_h, 1);
    if (square_pixels) {
        const int k = std::min(output_w / scan_width, output_h / scan_height);
        if (k >= 1) {
            l.picture = {(output_w - scan_width * k) / 2, (output_h - scan_height * k) / 2, scan_width * k,
                         scan_height * k};
        } else {
            l.picture = fit(output_w, output_h, scan_width, scan_height);  // smaller than the picture: shrink
        }
        l.stage_w = std::max(k, 1) * scan_width;
        l.stage_h = std::max(k, 1) * scan_height;
        return l;
    }
    l.picture = fit(output_w, output_h, 4, 3);
    // Each axis takes its own multiple: a 1440x1080 picture gets a 1440x800 stage, stretched only
    // vertically afterwards.
    l.stage_w = std::max(l.picture.w / scan_width, 1) * scan_width;
    l.stage_h = std::max(l.picture.h / scan_height, 1) * scan_height;
    return l;
}

WindowSize initial_window_size(int usable_w, int usable_h, bool square_pixels) {
    const int aspect_h = square_pixels ? scan_height : scan_width * 3 / 4;  // 400 or 540 for each 720
    if (usable_w <= 0 || usable_h <= 0) return {2 * scan_width, 2 * aspect_h};
    // Leave a tenth of the desktop for the window's frame and the panels.
    const int room_w = usable_w * 9 / 10, room_h = usable_h * 9 / 10;
    const int k = std::min(room_w / scan_width, room_h / aspect_h);
    // A 1920x1080 desktop leaves 1728x972, so at 4:3 k is 1 and fit() gives 1296x972 instead.
    if (k >= 2) return {k * scan_width, k * aspect_h};
    const PixelRect r = fit(room_w, room_h, scan_width, aspect_h);
    return {r.w, r.h};
}

WindowSize scaled_window_size(int n, bool square_pixels) {
    return {n * scan_width, n * (square_pixels ? scan_height : scan_width * 3 / 4)};
}
