#include "frontends/browser/row_scaler.h"

#include <algorithm>
#include <cstring>

#include "video/scanout.h"

namespace {
// 0x00RRGGBB as the canvas's R, G, B, 255 bytes (wasm is little-endian).
std::uint32_t rgba(std::uint32_t p) { return 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF); }

std::uint32_t blend_pixel(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        out |= ((ca * unsigned(256 - weight) + cb * unsigned(weight)) >> 8) << shift;
    }
    return out;
}

// a + (b - a) * weight / 256 for each byte of a row, in a form the compiler
// turns into vector code.
void blend_row(const std::uint32_t* a, const std::uint32_t* b, int weight, std::uint8_t* out, int n) {
    if (weight == 0 || a == b) {
        std::memcpy(out, a, std::size_t(n) * 4);
        return;
    }
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    const unsigned wb = unsigned(weight), wa = 256 - wb;
    for (int i = 0; i < n * 4; ++i) out[i] = std::uint8_t((pa[i] * wa + pb[i] * wb) >> 8);
}
}  // namespace

void RowScaler::set_size(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    columns_.resize(std::size_t(width_));
    for (int x = 0; x < width_; ++x) columns_[std::size_t(x)] = tap(x, width_, scan_width, true);
}

// Output pixel i samples the enlargement at (i + 0.5) * stage / out - 0.5,
// between its pixels s and s + 1; enlargement pixel s is source pixel s / k.
// Along the page (rows) the scale is that of the screen's 400 lines, and
// nothing is clamped at the screen's edges: the page goes on beyond them.
RowScaler::Tap RowScaler::tap(long long out_index, int out_n, int source_n, bool bounded) {
    const int k = std::max(out_n / source_n, 1);
    const long long stage_n = (long long)k * source_n;
    const long long num = (2 * out_index + 1) * stage_n * 256 - 256LL * out_n;
    long long pos = num >= 0 ? num / (2LL * out_n) : 0;
    if (bounded) pos = std::min(pos, (stage_n - 1) * 256);
    const long long s = pos / 256;
    Tap t;
    t.a = int(s / k);
    t.b = int((s + 1) / k);
    if (bounded) t.b = std::min(t.b, source_n - 1);
    t.weight = t.a == t.b ? 0 : int(pos % 256);
    return t;
}

int RowScaler::device_row(int line) const { return int((long long)line * height_ / scan_height); }

void RowScaler::draw(const std::uint32_t* lines, int first, int count, int y0, int y1, std::uint8_t* out) {
    if (count <= 0 || y1 <= y0) return;
    widened_.resize(std::size_t(count) * std::size_t(width_));
    for (int l = 0; l < count; ++l) {
        const std::uint32_t* src = lines + std::size_t(l) * scan_width;
        std::uint32_t* wide = widened_.data() + std::size_t(l) * std::size_t(width_);
        for (int x = 0; x < width_; ++x) {
            const Tap& t = columns_[std::size_t(x)];
            const std::uint32_t p = t.weight == 0 ? src[t.a] : blend_pixel(src[t.a], src[t.b], t.weight);
            wide[x] = rgba(p);
        }
    }
    for (int y = y0; y < y1; ++y) {
        const Tap t = tap(y, height_, scan_height, false);
        const int a = std::clamp(t.a - first, 0, count - 1), b = std::clamp(t.b - first, 0, count - 1);
        blend_row(widened_.data() + std::size_t(a) * std::size_t(width_),
                  widened_.data() + std::size_t(b) * std::size_t(width_), t.weight,
                  out + std::size_t(y - y0) * std::size_t(width_) * 4, width_);
    }
}
