// The window drawn by the X server (see window_canvas.h): the server keeps
// the 720x400 picture, this process sends it only the rows that changed,
// through shared memory, and the server scales it with its RENDER
// extension, "sharp bilinear" as window_layout.h describes: nearest by
// whole multiples into a stage picture of its own, then linearly into the
// window. Only the stage rows and window rows a changed row reaches are
// drawn again.
//
// The server works on its own time: a frame's requests are sent and this
// process goes on. Before the shared picture is written again, the server
// must have read it; if it has not yet (a server slower than the frames),
// the next frame waits for it, so the server is never more than a frame
// behind.
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "frontends/window/window_canvas.h"
#include "frontends/window/window_layout.h"
#include "video/fresh_pages.h"
#include "video/scanout.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {
// Xlib reports errors to one handler for the whole process. While the
// server is asked to attach the shared memory (which a server elsewhere,
// or one that may not see this process's memory, refuses), this one takes
// them and notes that one came.
bool x_error_seen = false;  // global: the handler gets no pointer of ours
int note_x_error(Display*, XErrorEvent*) {
    x_error_seen = true;
    return 0;
}

XFixed fixed(double v) { return XFixed(std::lround(v * 65536)); }

// A picture that scales what it shows by `sx` across and `sy` down (in
// source pixels per destination pixel) with `filter`; pixels beyond the
// edge repeat the edge's.
void set_scaling(Display* d, Picture p, double sx, double sy, const char* filter) {
    XTransform t{};
    t.matrix[0][0] = fixed(sx);
    t.matrix[1][1] = fixed(sy);
    t.matrix[2][2] = fixed(1);
    XRenderSetPictureTransform(d, p, &t);
    XRenderSetPictureFilter(d, p, filter, nullptr, 0);
    XRenderPictureAttributes a{};
    a.repeat = RepeatPad;
    XRenderChangePicture(d, p, CPRepeat, &a);
}

class RenderCanvas : public WindowCanvas {
public:
    explicit RenderCanvas(bool square, bool starts_black) : square_(square), starts_black_(starts_black) {}
    ~RenderCanvas() override {
        if (!display_) return;
        // Closing the connection frees what the server holds for it.
        if (attached_) XShmDetach(display_, &shm_);
        XCloseDisplay(display_);
        if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
        if (image_) {
            image_->data = nullptr;  // the shared memory, detached above
            XDestroyImage(image_);
        }
    }

    // Connects to the server of `window` and sets everything up; false with
    // the reason in `why` where the server lacks what this canvas needs.
    bool open(const SDL_SysWMinfo& info, std::string& why) {
        // A connection of its own: the completions of its requests are its
        // own events, which SDL's event loop would otherwise take.
        display_ = XOpenDisplay(DisplayString(info.info.x11.display));
        if (!display_) return fail(why, "cannot connect to the X server again");
        window_ = info.info.x11.window;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XRenderQueryExtension(display_, &event, &error) || !XRenderQueryVersion(display_, &major, &minor) ||
            (major == 0 && minor < 10))  // scaled pictures with their edges repeated
            return fail(why, "the X server has no RENDER extension (0.10 or later)");
        Bool pixmaps = False;
        if (!XShmQueryVersion(display_, &major, &minor, &pixmaps))
            return fail(why, "the X server has no shared memory extension");
        completion_ = XShmGetEventBase(display_) + ShmCompletion;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window_, &attributes)) return fail(why, "the window is gone");
        window_format_ = XRenderFindVisualFormat(display_, attributes.visual);
        picture_format_ = XRenderFindStandardFormat(display_, PictStandardRGB24);
        const int screen = DefaultScreen(display_);
        XVisualInfo visual{};
        if (!window_format_ || !picture_format_ || !XMatchVisualInfo(display_, screen, 24, TrueColor, &visual) ||
            visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF)
            return fail(why, "the X server has no 24-bit picture format");
        image_ = XShmCreateImage(display_, visual.visual, 24, ZPixmap, nullptr, &shm_, scan_width, scan_height);
        const std::uint32_t host_order = 1;
        const bool lsb_first = *reinterpret_cast<const std::uint8_t*>(&host_order) == 1;
        if (!image_ || image_->bits_per_pixel != 32 || image_->bytes_per_line != scan_width * 4 ||
            image_->byte_order != (lsb_first ? LSBFirst : MSBFirst))
            return fail(why, "the X server's pixels are not 32-bit words of this machine");
        if (!attach_shared_memory()) return fail(why, "the X server cannot share this process's memory");

        source_ = XCreatePixmap(display_, window_, scan_width, scan_height, 24);
        source_picture_ = XRenderCreatePicture(display_, source_, picture_format_, 0, nullptr);
        window_picture_ = XRenderCreatePicture(display_, window_, window_format_, 0, nullptr);
        gc_ = XCreateGC(display_, source_, 0, nullptr);
        // The shared copy and the server's start black, as the window does.
        fill_black(source_picture_, 0, 0, scan_width, scan_height);
        std::memset(shm_.shmaddr, 0, std::size_t(scan_width) * scan_height * 4);
        set_size(attributes.width, attributes.height);
        // A black window needs only the rows of the first picture that are not.
        whole_ = !starts_black_;
        XFlush(display_);
        return true;
    }

    void show(const std::uint32_t* picture) override {
        wait_for_server();
        send_changed_rows(picture);
        if (!spans_.empty() || whole_) draw();
        have_picture_ = true;
    }

    void redraw() override {
        if (!have_picture_) return;
        wait_for_server();
        int w = width_, h = height_;
        window_size(w, h);
        if (w != width_ || h != height_) set_size(w, h);
        whole_ = true;
        spans_.clear();
        draw();
    }

    bool read_window(std::vector<std::uint32_t>& pixels, int& w, int& h) override {
        window_size(w, h);
        XImage* shot = XGetImage(display_, window_, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!shot) return false;
        pixels.resize(std::size_t(w) * std::size_t(h));
        const bool words = shot->bits_per_pixel == 32 && shot->byte_order == image_->byte_order;
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(w);
            if (words)
                std::memcpy(row, shot->data + std::size_t(y) * std::size_t(shot->bytes_per_line), std::size_t(w) * 4);
            else
                for (int x = 0; x < w; ++x) row[x] = std::uint32_t(XGetPixel(shot, x, y));
        }
        XDestroyImage(shot);
        for (auto& p : pixels) p &= 0xFFFFFF;
        return true;
    }

private:
    static bool fail(std::string& why, const char* reason) {
        why = reason;
        return false;
    }

    bool attach_shared_memory() {
        const std::size_t bytes = std::size_t(image_->bytes_per_line) * std::size_t(image_->height);
        shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm_.shmid < 0) return false;
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        // Gone once both sides let go of it, however this process ends.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        if (shm_.shmaddr == reinterpret_cast<char*>(-1)) return false;
        populate_pages(shm_.shmaddr, bytes);
        shm_.readOnly = True;
        x_error_seen = false;
        XErrorHandler before = XSetErrorHandler(note_x_error);
        const bool asked = XShmAttach(display_, &shm_);
        XSync(display_, False);
        XSetErrorHandler(before);
        attached_ = asked && !x_error_seen;
        return attached_;
    }

    void window_size(int& w, int& h) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window_, &a)) return;
        w = a.width;
        h = a.height;
    }

    // A window of w x h: the layout, and a stage of its size where the
    // picture is no whole multiple.
    void set_size(int w, int h) {
        width_ = w;
        height_ = h;
        layout_ = window_layout(w, h, square_);
        if (stage_picture_) XRenderFreePicture(display_, stage_picture_);
        if (stage_) XFreePixmap(display_, stage_);
        stage_picture_ = 0;
        stage_ = 0;
        // Nearest by whole multiples: into the stage, or straight into the
        // window when that is all there is to do.
        set_scaling(display_, source_picture_, double(scan_width) / layout_.stage_w,
                    double(scan_height) / layout_.stage_h, FilterNearest);
        if (layout_.needs_linear()) {
            stage_ = XCreatePixmap(display_, window_, unsigned(layout_.stage_w), unsigned(layout_.stage_h), 24);
            stage_picture_ = XRenderCreatePicture(display_, stage_, picture_format_, 0, nullptr);
            set_scaling(display_, stage_picture_, double(layout_.stage_w) / layout_.picture.w,
                        double(layout_.stage_h) / layout_.picture.h, FilterBilinear);
            XRenderComposite(display_, PictOpSrc, source_picture_, None, stage_picture_, 0, 0, 0, 0, 0, 0,
                             unsigned(layout_.stage_w), unsigned(layout_.stage_h));
        }
        whole_ = true;
    }

    // Waits until the server has read the shared picture (usually long ago).
    void wait_for_server() {
        if (!put_pending_) return;
        XEvent e;
        while (put_pending_ && XPending(display_)) {
            XNextEvent(display_, &e);
            if (e.type == completion_) put_pending_ = false;
        }
        if (put_pending_) XSync(display_, True);
        put_pending_ = false;
    }

    // The rows of `picture` that differ from the server's copy go to it.
    void send_changed_rows(const std::uint32_t* picture) {
        spans_.clear();
        auto* shared = reinterpret_cast<std::uint32_t*>(shm_.shmaddr);
        for (int r = 0; r < scan_height; ++r) {
            const std::uint32_t* src = picture + std::size_t(r) * scan_width;
            std::uint32_t* dst = shared + std::size_t(r) * scan_width;
            if (std::memcmp(src, dst, scan_width * 4) == 0) continue;
            std::memcpy(dst, src, scan_width * 4);
            if (!spans_.empty() && spans_.back().second == r)
                ++spans_.back().second;
            else
                spans_.emplace_back(r, r + 1);
        }
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            const auto [first, end] = spans_[i];
            // The last one's completion tells the server is done with all.
            const bool last = i + 1 == spans_.size();
            XShmPutImage(display_, source_, gc_, image_, 0, first, 0, first, scan_width, unsigned(end - first),
                         last ? True : False);
            put_pending_ = put_pending_ || last;
        }
    }

    // Scales what changed (everything when whole_) into the window.
    void draw() {
        const PixelRect& p = layout_.picture;
        if (whole_) {
            fill_black(window_picture_, 0, 0, width_, p.y);
            fill_black(window_picture_, 0, p.y + p.h, width_, height_ - p.y - p.h);
            fill_black(window_picture_, 0, p.y, p.x, p.h);
            fill_black(window_picture_, p.x + p.w, p.y, width_ - p.x - p.w, p.h);
        }
        const int k = layout_.stage_h / scan_height;  // stage lines a picture line
        if (!layout_.needs_linear()) {
            if (whole_) spans_.assign(1, {0, scan_height});
            for (const auto& [first, end] : spans_)
                XRenderComposite(display_, PictOpSrc, source_picture_, None, window_picture_, 0, first * k, 0, 0, p.x,
                                 p.y + first * k, unsigned(p.w), unsigned((end - first) * k));
        } else if (whole_) {
            for (const auto& [first, end] : spans_) to_stage(first, end);
            XRenderComposite(display_, PictOpSrc, stage_picture_, None, window_picture_, 0, 0, 0, 0, p.x, p.y,
                             unsigned(p.w), unsigned(p.h));
        } else {
            for (const auto& [first, end] : spans_) {
                to_stage(first, end);
                // The window rows whose two stage lines include one of these.
                const double per_line = double(p.h) / layout_.stage_h;
                const int top = std::max(int(std::floor((first * k - 0.5) * per_line - 0.5)) - 1, 0);
                const int bottom = std::min(int(std::ceil((end * k + 0.5) * per_line - 0.5)) + 1, p.h);
                XRenderComposite(display_, PictOpSrc, stage_picture_, None, window_picture_, 0, top, 0, 0, p.x,
                                 p.y + top, unsigned(p.w), unsigned(bottom - top));
            }
        }
        whole_ = false;
        XFlush(display_);
    }

    // Picture lines [first, end) into the stage, nearest.
    void to_stage(int first, int end) {
        const int k = layout_.stage_h / scan_height;
        XRenderComposite(display_, PictOpSrc, source_picture_, None, stage_picture_, 0, first * k, 0, 0, 0, first * k,
                         unsigned(layout_.stage_w), unsigned((end - first) * k));
    }

    void fill_black(Picture p, int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(display_, PictOpSrc, p, &black, x, y, unsigned(w), unsigned(h));
    }

    bool square_;
    bool starts_black_;  // the window system paints the window black before any picture
    Display* display_ = nullptr;
    ::Window window_ = 0;
    XRenderPictFormat* window_format_ = nullptr;
    XRenderPictFormat* picture_format_ = nullptr;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
    int completion_ = 0;        // the event type of a finished XShmPutImage
    bool put_pending_ = false;  // the shared picture may still be read
    Pixmap source_ = 0, stage_ = 0;
    Picture source_picture_ = 0, stage_picture_ = 0, window_picture_ = 0;
    GC gc_ = nullptr;
    WindowLayout layout_;
    int width_ = 0, height_ = 0;
    std::vector<std::pair<int, int>> spans_;  // picture lines [first, end) sent this frame
    bool whole_ = false;                      // the window's contents are unknown: draw all
    bool have_picture_ = false;
};
}  // namespace

std::unique_ptr<WindowCanvas> make_render_canvas(SDL_Window* window, bool square_pixels, bool starts_black,
                                                 std::string& why) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        why = "the window system is not X11";
        return nullptr;
    }
    auto canvas = std::make_unique<RenderCanvas>(square_pixels, starts_black);
    if (!canvas->open(info, why)) return nullptr;
    return canvas;
}
#else
std::unique_ptr<WindowCanvas> make_render_canvas(SDL_Window*, bool, bool, std::string& why) {
    why = "built without X11";
    return nullptr;
}
#endif
