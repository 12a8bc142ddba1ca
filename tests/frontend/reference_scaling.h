#pragma once
// The window's picture as it should be, computed apart from the code that
// draws it, for each way the window is drawn: a window of w x h pixels,
// black around the 720x400 picture scaled at 4:3 (window_layout.h), as
// 0x00RRGGBB.
//
// - sharp_bilinear_reference: the definition, one window pixel at a time,
//   as the process's own scaler must follow it exactly.
// - pixman_reference: the same two steps done by pixman, the library the
//   X server's RENDER extension scales with when it has no GPU: nearest by
//   whole multiples into a stage, then bilinear into the picture's
//   rectangle, with the transforms the window hands to the server.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frontends/window/window_layout.h"
#include "video/scanout.h"

namespace reference {

// A window pixel's two stage pixels around its centre, (out_i + 0.5) *
// stage_n / out_n - 0.5, and the weight of the second, in 256ths rounded
// down; stage pixel i is picture pixel i / k.
struct Tap {
    int a, b, weight;
};
inline Tap tap(int out_i, int out_n, int stage_n, int source_n) {
    const int k = std::max(stage_n / source_n, 1);
    const long long num = (2LL * out_i + 1) * stage_n * 256 - 256LL * out_n, den = 2LL * out_n;
    long long pos = num >= 0 ? num / den : -((-num + den - 1) / den);
    pos = std::clamp(pos, 0LL, (stage_n - 1) * 256LL);
    const int i = int(pos / 256), a = std::min(i / k, source_n - 1), b = std::min((i + 1) / k, source_n - 1);
    return {a, b, a == b ? 0 : int(pos % 256)};
}
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((a >> shift & 0xFF) * std::uint32_t(256 - weight) + (b >> shift & 0xFF) * std::uint32_t(weight)) >> 8)
               << shift;
    return out;
}

// Across first (to whole colour bytes), then down.
inline std::vector<std::uint32_t> sharp_bilinear_reference(const std::vector<std::uint32_t>& picture, int w, int h) {
    std::vector<std::uint32_t> window(std::size_t(w) * std::size_t(h), 0);
    const WindowLayout l = window_layout(w, h, false);
    std::vector<Tap> columns;
    for (int x = 0; x < l.picture.w; ++x) columns.push_back(tap(x, l.picture.w, l.stage_w, scan_width));
    auto at = [&](int row, int column) { return picture[std::size_t(row) * scan_width + std::size_t(column)]; };
    for (int y = 0; y < l.picture.h; ++y) {
        const Tap down = tap(y, l.picture.h, l.stage_h, scan_height);
        for (int x = 0; x < l.picture.w; ++x) {
            const Tap& across = columns[std::size_t(x)];
            const std::uint32_t upper = blend(at(down.a, across.a), at(down.a, across.b), across.weight);
            const std::uint32_t lower = blend(at(down.b, across.a), at(down.b, across.b), across.weight);
            window[std::size_t(l.picture.y + y) * std::size_t(w) + std::size_t(l.picture.x + x)] =
                blend(upper, lower, down.weight);
        }
    }
    return window;
}

// A pixman image scaling by sx across and sy down (source pixels per
// destination pixel, in 16.16 fixed point rounded to nearest), edges repeated.
inline void scale_image(pixman_image_t* image, double sx, double sy, pixman_filter_t filter) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_fixed_t(std::lround(sx * 65536)), pixman_fixed_t(std::lround(sy * 65536)));
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, filter, nullptr, 0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
}

inline std::vector<std::uint32_t> pixman_reference(const std::vector<std::uint32_t>& adapter, int w, int h) {
    std::vector<std::uint32_t> picture = adapter, window(std::size_t(w) * std::size_t(h), 0);
    const WindowLayout l = window_layout(w, h, false);
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, scan_width, scan_height, picture.data(), scan_width * 4);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, window.data(), w * 4);
    scale_image(source, double(scan_width) / l.stage_w, double(scan_height) / l.stage_h, PIXMAN_FILTER_NEAREST);
    if (l.needs_linear()) {
        pixman_image_t* stage = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.stage_w, l.stage_h, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, stage, 0, 0, 0, 0, 0, 0, l.stage_w, l.stage_h);
        scale_image(stage, double(l.stage_w) / l.picture.w, double(l.stage_h) / l.picture.h, PIXMAN_FILTER_BILINEAR);
        pixman_image_composite32(PIXMAN_OP_SRC, stage, nullptr, out, 0, 0, 0, 0, l.picture.x, l.picture.y, l.picture.w,
                                 l.picture.h);
        pixman_image_unref(stage);
    } else {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, out, 0, 0, 0, 0, l.picture.x, l.picture.y, l.picture.w,
                                 l.picture.h);
    }
    pixman_image_unref(out);
    pixman_image_unref(source);
    for (auto& p : window) p &= 0xFFFFFF;
    return window;
}
}  // namespace reference
