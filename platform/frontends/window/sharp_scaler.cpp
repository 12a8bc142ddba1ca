#include "frontends/window/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "video/scanout.h"

namespace {
// a + (b - a) * weight / 256 for each byte of a row of pixels, written so the
// compiler can turn it into vector code (twice as wide where AVX2 is there).
__attribute__((target_clones("avx2", "default"))) void blend_row(const std::uint32_t* a, const std::uint32_t* b,
                                                                 int weight, std::uint32_t* out, int n) {
    if (weight == 0 || a == b) {
        std::memcpy(out, a, std::size_t(n) * 4);
        return;
    }
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    auto* po = reinterpret_cast<std::uint8_t*>(out);
    const unsigned wb = unsigned(weight), wa = 256 - wb;
    for (int i = 0; i < n * 4; ++i) po[i] = std::uint8_t((pa[i] * wa + pb[i] * wb) >> 8);
}

// Each pixel of a picture row twice.
__attribute__((target_clones("avx2", "default"))) void double_row(const std::uint32_t* src, std::uint32_t* out) {
    for (int i = 0; i < scan_width; ++i) out[2 * i] = out[2 * i + 1] = src[i];
}

std::uint32_t blend_pixel(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= ((ca * unsigned(256 - weight) + cb * unsigned(weight)) >> 8) << shift;
    }
    return out;
}
}  // namespace

// Output pixel x samples the stage at (x + 0.5) * stage_n / out_n - 0.5,
// between stage pixels i and i + 1; stage pixel i is picture pixel i / k.
std::vector<SharpScaler::Tap> SharpScaler::taps(int out_n, int stage_n, int source_n) {
    std::vector<Tap> t(std::size_t(std::max(out_n, 0)));
    const int k = std::max(stage_n / source_n, 1);
    for (int x = 0; x < out_n; ++x) {
        // In 256ths of a stage pixel.
        const long long num = (2LL * x + 1) * stage_n * 256 - 256LL * out_n;
        long long pos = num / (2LL * out_n);
        pos = std::clamp(pos, 0LL, (long long)(stage_n - 1) * 256);
        const int i = int(pos / 256);
        const int i1 = std::min(i + 1, stage_n - 1);
        Tap& tap = t[std::size_t(x)];
        tap.a = std::min(i / k, source_n - 1);
        tap.b = std::min(i1 / k, source_n - 1);
        tap.weight = tap.a == tap.b ? 0 : int(pos % 256);
    }
    return t;
}

void SharpScaler::widen_row(const std::uint32_t* src, std::uint32_t* wide) const {
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        const Tap& t = columns_[x];
        wide[x] = t.weight == 0 ? src[t.a] : blend_pixel(src[t.a], src[t.b], t.weight);
    }
}

void SharpScaler::set_layout(const WindowLayout& layout) {
    layout_ = layout;
    columns_ = taps(layout.picture.w, layout.stage_w, scan_width);
    doubled_across_ = layout.picture.w == 2 * scan_width && layout.stage_w == layout.picture.w;
    rows_ = taps(layout.picture.h, layout.stage_h, scan_height);
    // Written before it is read: the first scale() widens every row.
    widened_.reset(doubled_across_
                       ? nullptr
                       : new std::uint32_t[std::size_t(scan_height) * std::size_t(std::max(layout.picture.w, 0))]);
    valid_ = false;
}

const std::vector<RowSpan>& SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, int pitch) {
    spans_.clear();
    const int w = layout_.picture.w;
    if (w <= 0 || layout_.picture.h <= 0) return spans_;
    const std::size_t picture_size = std::size_t(scan_width) * scan_height;
    if (!previous_) {
        previous_.reset(new std::uint32_t[picture_size]);  // filled by this call
        valid_ = false;
    }
    row_changed_.assign(scan_height, 0);
    bool any = false;
    for (int r = 0; r < scan_height; ++r) {
        const std::uint32_t* src = picture + std::size_t(r) * scan_width;
        std::uint32_t* old = previous_.get() + std::size_t(r) * scan_width;
        if (valid_ && std::memcmp(src, old, scan_width * 4) == 0) continue;
        if (src != old) std::memcpy(old, src, scan_width * 4);
        row_changed_[std::size_t(r)] = 1;
        any = true;
        if (!doubled_across_) widen_row(src, widened_.get() + std::size_t(r) * std::size_t(w));
    }
    valid_ = true;
    if (!any) return spans_;
    for (int y = 0; y < layout_.picture.h; ++y) {
        const Tap& t = rows_[std::size_t(y)];
        if (!row_changed_[std::size_t(t.a)] && !(t.weight && row_changed_[std::size_t(t.b)])) continue;
        const int out_y = layout_.picture.y + y;
        std::uint32_t* row = out + std::size_t(out_y) * std::size_t(pitch) + layout_.picture.x;
        if (doubled_across_) {
            // Blended at the picture's width, then each pixel doubled.
            const std::uint32_t* a = previous_.get() + std::size_t(t.a) * scan_width;
            const std::uint32_t* b = previous_.get() + std::size_t(t.b) * scan_width;
            if (t.weight != 0) {
                blend_row(a, b, t.weight, blended_, scan_width);
                a = blended_;
            }
            double_row(a, row);
        } else {
            const std::uint32_t* a = widened_.get() + std::size_t(t.a) * std::size_t(w);
            const std::uint32_t* b = widened_.get() + std::size_t(t.b) * std::size_t(w);
            blend_row(a, b, t.weight, row, w);
        }
        if (!spans_.empty() && spans_.back().end == out_y)
            spans_.back().end = out_y + 1;
        else
            spans_.push_back({out_y, out_y + 1});
    }
    return spans_;
}
