#pragma once
// Sharp bilinear scaling of the adapter's 720x400 picture on the CPU, for a
// window drawn without a GPU: each output pixel blends the two nearest
// pixels of the whole-multiple enlargement (WindowLayout's stage), taken
// straight from the picture, so the enlargement is never stored. Rows of the
// picture that did not change since the last call cost a comparison and
// nothing more; only output rows that depend on a changed row are written.
// Each picture row is scaled across once and kept: a row that only moved
// (a glide moves the whole picture by a few lines) takes the kept one of
// the row it was, so a glide scales across only the lines that came into
// view.
#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/window/window_layout.h"
#include "video/scanout.h"

struct RowSpan {
    int first = 0, end = 0;  // output rows [first, end) of the window
};

class SharpScaler {
public:
    // Where the picture goes; everything is drawn anew at the next scale().
    void set_layout(const WindowLayout& layout);
    // The next scale() draws every row, changed or not.
    void invalidate() { valid_ = false; }

    // Scales the 720x400 `picture` into the picture's rectangle of `out`, a
    // window of `pitch` pixels a row, and answers the output rows written
    // (merged into spans, top to bottom; none when nothing changed).
    const std::vector<RowSpan>& scale(const std::uint32_t* picture, std::uint32_t* out, int pitch);
    // The picture last scaled (to draw it anew after invalidate()).
    const std::uint32_t* last_picture() const { return previous_.get(); }

private:
    // One output pixel (or row) from two source pixels (rows) `a` and `b`,
    // `weight` of b in 256ths.
    struct Tap {
        int a = 0, b = 0;
        int weight = 0;
    };
    static std::vector<Tap> taps(int out_n, int stage_n, int source_n);
    // One picture row scaled across into `wide`.
    void widen_row(const std::uint32_t* src, std::uint32_t* wide);
    // Which kept row of the last picture, if any, equals picture row `src`
    // (-1: none); `hash` is the row's row_hash().
    int find_moved_row(const std::uint32_t* src, std::uint64_t hash) const;
    // Gives every row of the new picture its kept row scaled across:
    // unchanged rows and rows that moved keep theirs, the others are
    // scaled across into free ones.
    void widen_changed_rows(const std::uint32_t* picture);
    std::uint32_t* widened_row(int r) {
        return widened_.get() + std::size_t(slot_[std::size_t(r)]) * std::size_t(layout_.picture.w);
    }

    WindowLayout layout_;
    std::vector<Tap> columns_, rows_;
    // Twice across exactly (the usual window): rows are blended at the
    // picture's width and then doubled, and widened_ is not used.
    bool doubled_across_ = false;
    std::uint32_t blended_[scan_width];
    std::unique_ptr<std::uint32_t[]> previous_;  // the picture last scaled
    std::unique_ptr<std::uint32_t[]> widened_;   // picture rows scaled across, in slots
    std::vector<int> slot_;                      // per picture row, its slot in widened_
    std::vector<std::uint64_t> row_hashes_;      // per picture row of previous_
    std::vector<std::uint8_t> row_changed_;      // per picture row, this call
    std::vector<int> hash_rows_, new_slot_;      // scratch of widen_changed_rows()
    std::vector<std::uint64_t> new_hashes_;
    std::vector<std::uint8_t> slot_used_;
    // Per column, the two pixels a window pixel blends and the weight of
    // the second (as four bytes, one per colour byte).
    std::vector<std::uint32_t> column_a_, column_b_;
    std::vector<std::uint8_t> column_weight_;
    std::vector<std::uint32_t> gathered_a_, gathered_b_;
    std::vector<RowSpan> spans_;
    bool valid_ = false;
};
