// An SDL renderer, for a GPU (see window_canvas.h): the picture is uploaded
// once a frame, enlarged by whole multiples into a stage texture and scaled
// linearly from there onto the window.
#include "frontends/window/window_canvas.h"
#include "frontends/window/window_layout.h"
#include "video/scanout.h"

namespace {
// Owns the renderer and both textures but only borrows the window. open() must succeed before any
// other call, since the rest use the renderer and frame texture without checking them.
class RendererCanvas : public WindowCanvas {
public:
    RendererCanvas(SDL_Window* window, bool square) : window_(window), square_(square) {}
    ~RendererCanvas() override {
        // Textures go first, because destroying the renderer frees its textures too and would
        // leave these pointers dangling.
        if (stage_) SDL_DestroyTexture(stage_);
        if (frame_texture_) SDL_DestroyTexture(frame_texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    bool open() {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        return renderer_ && create_frame_texture();
    }

    void show(const std::uint32_t* picture) override {
        // The pitch is in bytes: 720 pixels of 4 bytes make 2880 for each row.
        SDL_UpdateTexture(frame_texture_, nullptr, picture, scan_width * 4);
        have_picture_ = true;
        present();
    }

    void redraw() override {
        if (have_picture_) present();
    }

    bool read_window(std::vector<std::uint32_t>& pixels, int& w, int& h) override {
        if (!have_picture_) return false;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        pixels.resize(std::size_t(w) * std::size_t(h));
        // Drawn again because the back buffer's contents are undefined after a present; for the
        // same reason the pixels are read before the present below.
        render();
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4) == 0;
        SDL_RenderPresent(renderer_);
        for (auto& p : pixels) p &= 0x00FFFFFF;
        return read;
    }

    void device_reset() override {
        // The new frame texture has no picture in it, so have_picture_ is cleared and redraw() and
        // read_window() do nothing until show() uploads one. The stage is made again on demand by
        // stage_texture().
        if (stage_) SDL_DestroyTexture(stage_);
        if (frame_texture_) SDL_DestroyTexture(frame_texture_);
        stage_ = nullptr;
        create_frame_texture();
        have_picture_ = false;
    }

private:
    bool create_frame_texture() {
        frame_texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, scan_width, scan_height);
        if (!frame_texture_) return false;
        SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
        return true;
    }

    // Draws the current picture into the window's back buffer.
    void render() {
        int out_w = 0, out_h = 0;
        // Asked for on every draw, in output pixels, so a resized window gets its new layout
        // without any resize call.
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        const WindowLayout layout = window_layout(out_w, out_h, square_);
        const SDL_Rect dest{layout.picture.x, layout.picture.y, layout.picture.w, layout.picture.h};
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Clears the whole output, which also paints the black bars around the picture.
        SDL_RenderClear(renderer_);
        // The picture is then an exact whole multiple, such as 1440x800, and one nearest-neighbour
        // copy is enough.
        if (!layout.needs_linear()) {
            SDL_RenderCopy(renderer_, frame_texture_, nullptr, &dest);
            return;
        }
        if (SDL_Texture* stage = stage_texture(layout.stage_w, layout.stage_h)) {
            SDL_SetRenderTarget(renderer_, stage);
            // With no destination rectangle the copy fills the whole stage, enlarging by nearest
            // neighbour; the copy from the stage to the window is the linear one.
            SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, stage, nullptr, &dest);
        } else {
            // No render targets: plain linear scaling from the picture.
            SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer_, frame_texture_, nullptr, &dest);
            // Put back because the direct copy and the copy into the stage both rely on
            // nearest-neighbour scaling.
            SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
        }
    }

    SDL_Texture* stage_texture(int w, int h) {
        // The stage is kept between frames and replaced only when the layout asks for another
        // size.
        if (stage_ && stage_w_ == w && stage_h_ == h) return stage_;
        if (stage_) SDL_DestroyTexture(stage_);
        stage_ = nullptr;
        if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
        stage_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (stage_) SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
        // Recorded even if creation failed; stage_ is null then, so the next draw tries again.
        stage_w_ = w;
        stage_h_ = h;
        return stage_;
    }

    void present() {
        render();
        SDL_RenderPresent(renderer_);
    }

    SDL_Window* window_;
    bool square_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_texture_ = nullptr;
    SDL_Texture* stage_ = nullptr;
    int stage_w_ = 0, stage_h_ = 0;
    bool have_picture_ = false;
};
}  // namespace

std::unique_ptr<WindowCanvas> make_renderer_canvas(SDL_Window* window, bool square_pixels, std::string& why) {
    auto canvas = std::make_unique<RendererCanvas>(window, square_pixels);
    if (!canvas->open()) {
        // The error text is copied before the return destroys the canvas, whose destructor may
        // call SDL again.
        why = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    return canvas;
}
