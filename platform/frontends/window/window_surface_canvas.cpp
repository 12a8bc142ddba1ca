// The window's surface, scaled on the CPU (see window_canvas.h).
#include <algorithm>
#include <cstring>

#include "frontends/window/sharp_scaler.h"
#include "frontends/window/window_canvas.h"
#include "video/fresh_pages.h"
#include "video/scanout.h"

namespace {
class SurfaceCanvas : public WindowCanvas {
public:
    SurfaceCanvas(SDL_Window* window, bool square, bool starts_black)
        : window_(window), square_(square), black_behind_(starts_black) {}

    void show(const std::uint32_t* picture) override { draw(picture); }

    void redraw() override {
        if (!have_picture_) return;
        // Exposed but the same size: the surface still holds the picture.
        SDL_Surface* s = surface();
        if (s && s->w == w_ && s->h == h_) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        whole_ = true;
        draw(scaler_.last_picture());
    }

    bool read_window(std::vector<std::uint32_t>& pixels, int& w, int& h) override {
        SDL_Surface* s = surface();
        if (!s) return false;
        w = s->w;
        h = s->h;
        pixels.resize(std::size_t(w) * std::size_t(h));
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * std::size_t(w),
                        static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch),
                        std::size_t(w) * 4);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        for (auto& p : pixels) p &= 0x00FFFFFF;
        return true;
    }

    // The surface, when its pixels are 0x00RRGGBB words as the scan-out's.
    SDL_Surface* surface() {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || !s->format || s->format->BytesPerPixel != 4 || s->format->Rmask != 0xFF0000 ||
            s->format->Gmask != 0xFF00 || s->format->Bmask != 0xFF)
            return nullptr;
        return s;
    }

private:
    void draw(const std::uint32_t* picture) {
        SDL_Surface* s = surface();
        if (!s) return;
        if (s->w != w_ || s->h != h_) {
            w_ = s->w;
            h_ = s->h;
            scaler_.set_layout(window_layout(w_, h_, square_));
            whole_ = true;
            populate(s);
        }
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        auto* pixels = static_cast<std::uint32_t*>(s->pixels);
        const int pitch = s->pitch / 4;
        if (whole_) {
            clear_bars(pixels, pitch);
            scaler_.invalidate();
        }
        const std::vector<RowSpan>& spans = scaler_.scale(picture, pixels, pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        have_picture_ = true;
        rects_.clear();
        if (whole_ && black_behind_) {
            // The window is black already: only rows with something else on
            // them go to the display (the X server then touches only their
            // part of the fresh surface, which is most of a first picture's cost).
            for (int y = 0; y < h_; ++y) {
                const std::uint32_t* row = pixels + std::size_t(y) * std::size_t(pitch);
                if (std::all_of(row, row + w_, [](std::uint32_t p) { return (p & 0xFFFFFF) == 0; })) continue;
                if (!rects_.empty() && rects_.back().y + rects_.back().h == y)
                    ++rects_.back().h;
                else
                    rects_.push_back({0, y, w_, 1});
            }
        } else if (whole_) {
            rects_.push_back({0, 0, w_, h_});
        } else {
            for (const RowSpan& r : spans) rects_.push_back({0, r.first, w_, r.end - r.first});
        }
        whole_ = false;
        black_behind_ = false;
        if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }

    // A new surface is fresh memory (shared with the X server).
    static void populate(SDL_Surface* s) { populate_pages(s->pixels, std::size_t(s->pitch) * std::size_t(s->h)); }

    // Black around the picture (the scaler fills the picture itself).
    void clear_bars(std::uint32_t* pixels, int pitch) const {
        const PixelRect p = window_layout(w_, h_, square_).picture;
        for (int y = 0; y < h_; ++y) {
            std::uint32_t* row = pixels + std::size_t(y) * std::size_t(pitch);
            if (y < p.y || y >= p.y + p.h) {
                std::fill_n(row, w_, 0u);
            } else {
                std::fill_n(row, p.x, 0u);
                std::fill_n(row + p.x + p.w, w_ - p.x - p.w, 0u);
            }
        }
    }

    SDL_Window* window_;
    bool square_;
    SharpScaler scaler_;
    std::vector<SDL_Rect> rects_;
    int w_ = 0, h_ = 0;
    bool whole_ = true;
    bool black_behind_;  // until the first picture: the window is black all over
    bool have_picture_ = false;
};
}  // namespace

std::unique_ptr<WindowCanvas> make_surface_canvas(SDL_Window* window, bool square_pixels, bool starts_black,
                                                  std::string& why) {
    // SDL would otherwise back the surface with an OpenGL texture, which
    // is what this canvas is here to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto canvas = std::make_unique<SurfaceCanvas>(window, square_pixels, starts_black);
    if (!canvas->surface()) {
        why = std::string("the window's surface cannot be used: ") + SDL_GetError();
        return nullptr;
    }
    return canvas;
}
