/*
 * Turns timestamped pictures into an animated GIF while holding one picture back, because a GIF
 * frame states how long it stays and that is known only once its successor arrives. add_frame
 * writes the waiting picture when a later one comes; finish writes the last one and closes the
 * file. write_frame compares with shown_, which tracks what a viewer has on screen, and stores
 * just the differing rectangle. Without a successful open, add_frame and finish do nothing; write
 * failures collect in failed_ until finish reports them.
 */
#include "video/gif_recording.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr int min_delay_cs = 3;

// Rounds to the nearest hundredth of a second, GIF's unit of delay: 14,999,999 ns gives 1,
// 15,000,000 ns gives 2.
std::uint64_t to_cs(std::uint64_t ns) { return (ns + 5000000) / 10000000; }

// The NETSCAPE2.0 block: loop for ever.
bool put_loop_forever(GifFileType* gif) {
    static const GifByteType id[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then a 16-bit repeat count, where 0 means without end.
    static const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof id, id) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}
}  // namespace

GifRecording::GifRecording() = default;
GifRecording::~GifRecording() {
    // Only closes the file; a picture still waiting is lost unless finish ran first.
    if (gif_) EGifCloseFile(gif_, nullptr);
}

bool GifRecording::open(const std::string& path, int width, int height, std::string& why) {
    // Opened here rather than by giflib, which would make the file private.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    int error = 0;
    // On success the descriptor belongs to gif_ and EGifCloseFile closes it; on failure it is
    // still ours to close.
    gif_ = EGifOpenFileHandle(fd, &error);
    if (!gif_) {
        ::close(fd);
        why = "cannot write " + path + ": " + GifErrorString(error);
        return false;
    }
    width_ = width;
    height_ = height;
    // Extension blocks, used here for looping and delays, exist only in GIF89a.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) != GIF_OK || !put_loop_forever(gif_)) {
        why = "cannot write " + path + ": " + GifErrorString(gif_->Error);
        EGifCloseFile(gif_, nullptr);
        gif_ = nullptr;
        return false;
    }
    shown_.assign(std::size_t(width) * height, 0);
    return true;
}

void GifRecording::add_frame(const std::uint32_t* pixels, std::uint64_t t_ns) {
    if (!gif_) return;
    const std::uint64_t cs = to_cs(t_ns);
    // With a picture waiting since 10, one at 12 replaces it and keeps start 10; one at 13 has it
    // written with delay 3. Delays are capped at 65535, the limit of their 16-bit field.
    if (have_pending_ && cs >= pending_cs_ + min_delay_cs) {
        if (!write_frame(pending_, int(std::min<std::uint64_t>(cs - pending_cs_, 65535)))) failed_ = true;
        have_pending_ = false;
    }
    // A picture replaced within min_delay_cs is never written; the newer one
    // takes its place (and its start time, so no time is lost).
    if (!have_pending_) pending_cs_ = cs;
    pending_.assign(pixels, pixels + std::size_t(width_) * height_);
    have_pending_ = true;
}

bool GifRecording::finish(std::uint64_t end_ns) {
    if (!gif_) return false;
    if (have_pending_) {
        // The last picture stays for at least a second, which also keeps the subtraction below
        // from wrapping when end_ns lies before its start.
        const std::uint64_t end_cs = std::max(to_cs(end_ns), pending_cs_ + 100);
        if (!write_frame(pending_, int(std::min<std::uint64_t>(end_cs - pending_cs_, 65535)))) failed_ = true;
        have_pending_ = false;
    }
    int error = 0;
    if (EGifCloseFile(gif_, &error) != GIF_OK) failed_ = true;
    gif_ = nullptr;
    return !failed_;
}

bool GifRecording::write_frame(const std::vector<std::uint32_t>& pixels, int delay_cs) {
    // The rectangle that differs from what the file shows; the first frame
    // is whole, and an unchanged one still needs a pixel to carry its delay.
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* a = pixels.data() + std::size_t(y) * width_;
        const std::uint32_t* b = shown_.data() + std::size_t(y) * width_;
        if (!first_ && std::memcmp(a, b, std::size_t(width_) * sizeof *a) == 0) continue;
        int x0 = 0, x1 = width_ - 1;
        // The row is known to differ somewhere, so both searches stop inside it without a bounds
        // check.
        if (!first_) {
            while (a[x0] == b[x0]) ++x0;
            while (a[x1] == b[x1]) --x1;
        }
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0) left = right = top = bottom = 0;
    first_ = false;
    const int w = right - left + 1, h = bottom - top + 1;

    // The colours of the rectangle, in order of first use.
    std::vector<std::uint32_t> palette;
    std::vector<GifPixelType> indices(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = pixels[std::size_t(top + y) * width_ + std::size_t(left + x)];
            auto it = std::find(palette.begin(), palette.end(), c);
            // An index is one byte, so the table stops at 256 colours; a further colour gets index
            // 0.
            if (it == palette.end() && palette.size() < 256) it = palette.insert(palette.end(), c);
            indices[std::size_t(y) * w + std::size_t(x)] = GifPixelType(it == palette.end() ? 0 : it - palette.begin());
        }
    // Colour tables hold a power of two entries, at least 2: five colours give bits = 3 and a
    // table of 8.
    int bits = 1;
    while ((1 << bits) < int(palette.size())) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return false;
    for (std::size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};

    GraphicsControlBlock gcb{};
    // Each frame stays in place under the next one; storing only changed rectangles depends on
    // this.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const std::size_t ext_len = EGifGCBToExtension(&gcb, ext);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(ext_len), ext) == GIF_OK &&
              EGifPutImageDesc(gif_, left, top, w, h, false, map) == GIF_OK;
    for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif_, indices.data() + std::size_t(y) * w, w) == GIF_OK;
    GifFreeMapObject(map);
    // Outside the rectangle shown_ already equals the new picture, so copying the rectangle brings
    // it fully up to date.
    for (int y = 0; y < h; ++y)
        std::memcpy(shown_.data() + std::size_t(top + y) * width_ + left,
                    pixels.data() + std::size_t(top + y) * width_ + left, std::size_t(w) * sizeof(std::uint32_t));
    return ok;
}
