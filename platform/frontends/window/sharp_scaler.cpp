#include "frontends/window/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "video/fresh_pages.h"
#include "video/scanout.h"

namespace {
#define ZINE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
// a + (b - a) * weight / 256 for each byte of a row of pixels, written so the
// compiler can turn it into vector code (twice as wide where AVX2 is there,
// four times with AVX-512: each helper below is built for those and picked
// at start-up).
ZINE_VECTOR_CLONES void blend_row(const std::uint32_t* a, const std::uint32_t* b, int weight, std::uint32_t* out,
                                  int n) {
    if (weight == 0 || a == b) {
        std::memcpy(out, a, std::size_t(n) * 4);
        return;
    }
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    auto* po = reinterpret_cast<std::uint8_t*>(out);
    // In 16 bits: 255 * 256 at most, so sixteen bytes go through at a time.
    const auto wb = std::uint16_t(weight), wa = std::uint16_t(256 - weight);
    for (int i = 0; i < n * 4; ++i)
        po[i] = std::uint8_t(std::uint16_t(std::uint16_t(pa[i] * wa) + std::uint16_t(pb[i] * wb)) >> 8);
}

// Each pixel of a picture row twice.
ZINE_VECTOR_CLONES void double_row(const std::uint32_t* src, std::uint32_t* out) {
    for (int i = 0; i < scan_width; ++i) out[2 * i] = out[2 * i + 1] = src[i];
}

// The same blend with a weight for each byte (a pixel's four bytes share one).
ZINE_VECTOR_CLONES void blend_columns(const std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* weights,
                                      std::uint32_t* out, std::size_t n) {
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    auto* po = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < n * 4; ++i) {
        const std::uint16_t wb = weights[i], wa = std::uint16_t(256 - wb);
        po[i] = std::uint8_t(std::uint16_t(std::uint16_t(pa[i] * wa) + std::uint16_t(pb[i] * wb)) >> 8);
    }
}

// A fingerprint of a picture row: two sums of its pixels, each pixel
// times a fixed odd number of its place (vector code: eight pixels at a
// time where AVX2 is there). Equal rows have equal ones; rows with equal
// ones are compared in full.
struct RowKeys {
    std::uint32_t k1[scan_width], k2[scan_width];
    RowKeys() {
        std::uint64_t x = 0x9E3779B97F4A7C15u;
        for (int i = 0; i < scan_width; ++i) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            k1[i] = std::uint32_t(x >> 32) | 1;
            k2[i] = std::uint32_t(x) | 1;
        }
    }
};
const RowKeys row_keys;

ZINE_VECTOR_CLONES std::uint64_t row_hash(const std::uint32_t* row) {
    std::uint32_t h1 = 0, h2 = 0;
    for (int i = 0; i < scan_width; ++i) {
        h1 += row[i] * row_keys.k1[i];
        h2 += row[i] * row_keys.k2[i];
    }
    return std::uint64_t(h1) << 32 | h2;
}

constexpr std::size_t hash_slots = 1024;  // a power of two, over twice the rows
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

void SharpScaler::widen_row(const std::uint32_t* src, std::uint32_t* wide) {
    const std::size_t n = column_a_.size();
    for (std::size_t x = 0; x < n; ++x) {
        gathered_a_[x] = src[column_a_[x]];
        gathered_b_[x] = src[column_b_[x]];
    }
    blend_columns(gathered_a_.data(), gathered_b_.data(), column_weight_.data(), wide, n);
}

int SharpScaler::find_moved_row(const std::uint32_t* src, std::uint64_t hash) const {
    for (std::size_t i = hash & (hash_slots - 1);; i = (i + 1) & (hash_slots - 1)) {
        const int r = hash_rows_[i];
        if (r < 0) return -1;
        if (row_hashes_[std::size_t(r)] == hash &&
            std::memcmp(src, previous_.get() + std::size_t(r) * scan_width, scan_width * 4) == 0)
            return r;
    }
}

void SharpScaler::widen_changed_rows(const std::uint32_t* picture) {
    // The kept rows of the last picture by fingerprint (the first of equal ones).
    hash_rows_.assign(hash_slots, -1);
    if (valid_)
        for (int r = 0; r < scan_height; ++r) {
            std::size_t i = row_hashes_[std::size_t(r)] & (hash_slots - 1);
            while (hash_rows_[i] >= 0 && row_hashes_[std::size_t(hash_rows_[i])] != row_hashes_[std::size_t(r)])
                i = (i + 1) & (hash_slots - 1);
            if (hash_rows_[i] < 0) hash_rows_[i] = r;
        }
    // Unchanged and moved rows keep their slots; a slot kept by none is free.
    new_slot_.assign(scan_height, -1);
    new_hashes_.assign(scan_height, 0);
    slot_used_.assign(scan_height, 0);
    // In a glide every row moved by the same distance: each changed row is
    // first compared with the row that distance away, and fingerprinted
    // only when that is not it.
    int shift = 0;
    for (int r = 0; r < scan_height; ++r) {
        const std::uint32_t* src = picture + std::size_t(r) * scan_width;
        if (!row_changed_[std::size_t(r)]) {
            new_slot_[std::size_t(r)] = slot_[std::size_t(r)];
            new_hashes_[std::size_t(r)] = row_hashes_[std::size_t(r)];
        } else if (const int guess = r + shift;
                   valid_ && shift != 0 && guess >= 0 && guess < scan_height &&
                   std::memcmp(src, previous_.get() + std::size_t(guess) * scan_width, scan_width * 4) == 0) {
            new_slot_[std::size_t(r)] = slot_[std::size_t(guess)];
            new_hashes_[std::size_t(r)] = row_hashes_[std::size_t(guess)];
        } else {
            new_hashes_[std::size_t(r)] = row_hash(src);
            if (valid_) {
                const int moved = find_moved_row(src, new_hashes_[std::size_t(r)]);
                if (moved >= 0) {
                    new_slot_[std::size_t(r)] = slot_[std::size_t(moved)];
                    shift = moved - r;
                }
            }
        }
        if (new_slot_[std::size_t(r)] >= 0) slot_used_[std::size_t(new_slot_[std::size_t(r)])] = 1;
    }
    // As many slots as rows: the rows left over find enough free ones.
    int free_slot = 0;
    for (int r = 0; r < scan_height; ++r) {
        if (new_slot_[std::size_t(r)] >= 0) continue;
        while (slot_used_[std::size_t(free_slot)]) ++free_slot;
        slot_used_[std::size_t(free_slot)] = 1;
        new_slot_[std::size_t(r)] = free_slot;
        widen_row(picture + std::size_t(r) * scan_width,
                  widened_.get() + std::size_t(free_slot) * std::size_t(layout_.picture.w));
    }
    slot_.swap(new_slot_);
    row_hashes_.swap(new_hashes_);
}

void SharpScaler::set_layout(const WindowLayout& layout) {
    layout_ = layout;
    columns_ = taps(layout.picture.w, layout.stage_w, scan_width);
    doubled_across_ = layout.picture.w == 2 * scan_width && layout.stage_w == layout.picture.w;
    rows_ = taps(layout.picture.h, layout.stage_h, scan_height);
    const std::size_t w = columns_.size();
    column_a_.resize(w);
    column_b_.resize(w);
    column_weight_.resize(w * 4);
    gathered_a_.resize(w);
    gathered_b_.resize(w);
    for (std::size_t x = 0; x < w; ++x) {
        column_a_[x] = std::uint32_t(columns_[x].a);
        column_b_[x] = std::uint32_t(columns_[x].b);
        std::fill_n(column_weight_.begin() + std::ptrdiff_t(x * 4), 4, std::uint8_t(columns_[x].weight));
    }
    // Written before it is read: the first scale() widens every row.
    widened_ = doubled_across_ ? nullptr : fresh_pixels(std::size_t(scan_height) * w);
    slot_.assign(scan_height, 0);
    row_hashes_.assign(scan_height, 0);
    valid_ = false;
}

const std::vector<RowSpan>& SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, int pitch) {
    spans_.clear();
    const int w = layout_.picture.w;
    if (w <= 0 || layout_.picture.h <= 0) return spans_;
    const std::size_t picture_size = std::size_t(scan_width) * scan_height;
    if (!previous_) {
        previous_ = fresh_pixels(picture_size);  // filled by this call
        valid_ = false;
    }
    row_changed_.assign(scan_height, 0);
    bool any = false;
    for (int r = 0; r < scan_height; ++r) {
        const std::uint32_t* src = picture + std::size_t(r) * scan_width;
        if (valid_ && std::memcmp(src, previous_.get() + std::size_t(r) * scan_width, scan_width * 4) == 0) continue;
        row_changed_[std::size_t(r)] = 1;
        any = true;
    }
    if (!any) return spans_;
    // Moved rows are looked for among the last picture's, so it is kept
    // until every row has its widened row.
    if (!doubled_across_) widen_changed_rows(picture);
    for (int r = 0; r < scan_height; ++r) {
        if (!row_changed_[std::size_t(r)]) continue;
        const std::uint32_t* src = picture + std::size_t(r) * scan_width;
        std::uint32_t* old = previous_.get() + std::size_t(r) * scan_width;
        if (src != old) std::memcpy(old, src, scan_width * 4);
    }
    valid_ = true;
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
            blend_row(widened_row(t.a), widened_row(t.b), t.weight, row, w);
        }
        if (!spans_.empty() && spans_.back().end == out_y)
            spans_.back().end = out_y + 1;
        else
            spans_.push_back({out_y, out_y + 1});
    }
    return spans_;
}
