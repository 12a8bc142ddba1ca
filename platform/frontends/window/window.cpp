// The window frontend (SDL2): the adapter's picture in a resizable window,
// presented at a retrace only when the picture changed; keys translated to
// what the BIOS gives, the mouse wheel as Up and Down; F1 for the key
// overlay; Alt+Enter for full screen, Ctrl+F5 and Alt+F5 for screenshots;
// closing the window, Ctrl+Break and Ctrl+C ask the program to stop. SDL
// stays inside this folder, which with the audio device makes the SDL
// module (sdl/sdl_module.h).
#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "audio/sdl_audio_device.h"
#include "frontends/bios_keys.h"
#include "frontends/frontend.h"
#include "frontends/key_overlay.h"
#include "frontends/options.h"
#include "frontends/screenshot_name.h"
#include "frontends/start_keys.h"
#include "frontends/window/video_start.h"
#include "frontends/window/window_canvas.h"
#include "frontends/window/window_layout.h"
#include "frontends/window/x11_extras.h"
#include "pc/frame_clock.h"
#include "pc/machine.h"
#include "sdl/sdl_module.h"
#include "video/png_writer.h"
#include "video/scanout.h"
#include "video/utf8.h"

namespace {
using Clock = std::chrono::steady_clock;

// SDL's events are read at most this often, however often the program
// polls the keyboard.
constexpr auto event_interval = std::chrono::milliseconds(2);
// The longest sleep in SDL's own event wait, which a signal does not end.
constexpr int sdl_wait_slice_ms = 20;

std::optional<PcKey> special_key(SDL_Keycode sym, bool numlock) {
    switch (sym) {
        case SDLK_ESCAPE:
            return PcKey::esc;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return PcKey::enter;
        case SDLK_BACKSPACE:
            return PcKey::backspace;
        case SDLK_TAB:
            return PcKey::tab;
        case SDLK_UP:
            return PcKey::up;
        case SDLK_DOWN:
            return PcKey::down;
        case SDLK_LEFT:
            return PcKey::left;
        case SDLK_RIGHT:
            return PcKey::right;
        case SDLK_HOME:
            return PcKey::home;
        case SDLK_END:
            return PcKey::end;
        case SDLK_PAGEUP:
            return PcKey::page_up;
        case SDLK_PAGEDOWN:
            return PcKey::page_down;
        case SDLK_INSERT:
            return PcKey::insert;
        case SDLK_DELETE:
            return PcKey::del;
        case SDLK_F1:
            return PcKey::f1;
        case SDLK_F2:
            return PcKey::f2;
        case SDLK_F3:
            return PcKey::f3;
        case SDLK_F4:
            return PcKey::f4;
        case SDLK_F5:
            return PcKey::f5;
        case SDLK_F6:
            return PcKey::f6;
        case SDLK_F7:
            return PcKey::f7;
        case SDLK_F8:
            return PcKey::f8;
        case SDLK_F9:
            return PcKey::f9;
        case SDLK_F10:
            return PcKey::f10;
        case SDLK_F11:
            return PcKey::f11;
        case SDLK_F12:
            return PcKey::f12;
        default:
            break;
    }
    if (numlock) return std::nullopt;  // the keypad types digits, as text
    switch (sym) {
        case SDLK_KP_8:
            return PcKey::up;
        case SDLK_KP_2:
            return PcKey::down;
        case SDLK_KP_4:
            return PcKey::left;
        case SDLK_KP_6:
            return PcKey::right;
        case SDLK_KP_7:
            return PcKey::home;
        case SDLK_KP_1:
            return PcKey::end;
        case SDLK_KP_9:
            return PcKey::page_up;
        case SDLK_KP_3:
            return PcKey::page_down;
        case SDLK_KP_0:
            return PcKey::insert;
        case SDLK_KP_PERIOD:
            return PcKey::del;
        default:
            return std::nullopt;
    }
}

class WindowFrontend : public Frontend {
public:
    WindowFrontend(const PlatformOptions& o, std::string title)
        : square_(o.square_pixels),
          asked_(o.window),
          scale_(o.window_scale),
          title_(std::move(title)),
          start_keys_(o.keys),
          program_(o.program),
          shot_name_(o.screenshot_dir.empty() ? std::string() : o.screenshot_dir + "/" + o.program),
          data_folder_(o.data_folder) {}
    ~WindowFrontend() override { close(); }

    // Opens the window; false with `why` filled when SDL cannot.
    bool open(std::string& why) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // stops are ours to handle
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // SDL looks for an input method on the session bus; where no bus is
        // announced there is none to find, and libdbus would spend the
        // start-up launching one (dbus-launch) just to ask.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
        if (!data_folder_.empty()) use_compose_cache(data_folder_);
        tolerate_events_to_gone_windows();
        if (!start_sdl_video()) {
            why = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        video_ = true;
        // These drivers draw into memory nobody sees: a window there would
        // leave the program running invisibly.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            why = std::string("no usable display (SDL found only its '") + driver + "' video driver)";
            close();
            return false;
        }
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
        WindowSize size = initial_window_size(usable.w, usable.h, square_);
        if (scale_) size = scaled_window_size(scale_, square_);
        if (!scale_ && asked_.w > 0) size = {asked_.w, asked_.h};
        // Where the last run left it, while that is on a display still.
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (asked_.placed && on_a_display(asked_.x, asked_.y)) {
            x = asked_.x;
            y = asked_.y;
        }
        windowed_ = {x, y, size.w, size.h};
        // Shown once its background is black: it never shows what lay beneath.
        window_ = SDL_CreateWindow(title_.c_str(), x, y, size.w, size.h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                                       (asked_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        if (!window_ || !open_canvas(paint_background_black(window_), why)) {
            if (!window_) why = std::string("cannot open a window: ") + SDL_GetError();
            close();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, scan_width / 2, scan_height / 2);
        SDL_ShowWindow(window_);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // the key codes, for held_
        held_ = keys_down_now(window_);
        x11_fd_ = x11_event_fd(window_);
        return true;
    }

    void keyboard_empty(Machine& m, bool waiting) override {
        start_keys_.type_next(m, waiting);
        pump(m);
    }

    void pump(Machine& m) override {
        if (signal_stop_pending()) m.request_stop();
        const auto now = Clock::now();
        if (now < next_events_) return;
        next_events_ = now + event_interval;
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle_event(m, e);
        if (redraw_ && have_picture_) present();
        if (title_until_ != Clock::time_point{} && now >= title_until_) {
            SDL_SetWindowTitle(window_, title_.c_str());
            title_until_ = {};
        }
    }

    void frame_begun(Machine& m) override {
        const std::uint64_t frame = m.frame();
        const std::uint64_t hash = picture_hash(m, frame);
        if (!have_picture_ || hash != shown_hash_) {
            const std::uint32_t* picture = scanner_.scan(m, frame);
            if (overlay_.shown) {
                // Over a copy: the scanner's picture is where the next one starts.
                // Made when first needed: a megabyte of fresh pages the first picture need not wait for.
                pixels_.resize(std::size_t(scan_width) * scan_height);
                std::copy(picture, picture + pixels_.size(), pixels_.begin());
                draw_key_overlay(pixels_.data());
                picture = pixels_.data();
            }
            canvas_->show(picture);
            if (!have_picture_) note_first_picture();
            shown_hash_ = hash;
            have_picture_ = true;
            redraw_ = false;
        } else if (redraw_) {
            present();
        }
    }

    // SDL's own wait sleeps on the display alone and, when a signal ends the
    // sleep, sleeps again for the rest of its time. On X11 the window sleeps
    // on the display's connection and the stop signals' pipe itself, so a
    // stop signal wakes it at once; elsewhere SDL's wait is cut into slices
    // short enough for a stop to be seen promptly.
    bool wait_for_input(Machine& m, std::uint64_t deadline_ns) override {
        const std::uint64_t until = std::min(deadline_ns, next_frame_wanted_ns(m));
        const std::uint64_t now = m.clock.host_ns();
        if (until <= now) return true;
        const int ms = int(std::min<std::uint64_t>((until - now + 999999) / 1000000, 1000));
        SDL_Event e;
        if (x11_fd_ < 0) {
            if (SDL_WaitEventTimeout(&e, std::min(ms, sdl_wait_slice_ms))) handle_event(m, e);
        } else if (!take_events(m) && !signal_stop_pending() && !x11_events_queued(window_)) {
            // Whatever SDL and the X library hold is taken first: the sleep
            // wakes for what is still to come, or for a stop signal.
            pollfd wake[2] = {{x11_fd_, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
            ::poll(wake, 2, ms);
        }
        take_events(m);
        return true;
    }

    void finish(Machine&, int) override {
        if (window_) placement_ = current_placement();
        close();
    }

    std::optional<WindowPlacement> window_placement() const override { return placement_; }

private:
    // Handles every event SDL has; false when there was none.
    bool take_events(Machine& m) {
        SDL_Event e;
        bool any = false;
        while (SDL_PollEvent(&e)) {
            handle_event(m, e);
            any = true;
        }
        return any;
    }

    // The X server's scaling, else the window's surface (at once with
    // ZINE_WINDOW_SCALING=process: an X server without a GPU then has less
    // to do), unless SDL_RENDER_DRIVER asks for a renderer (a GPU); a
    // renderer where neither can be used.
    bool open_canvas(bool starts_black, std::string& why) {
        const char* driver = std::getenv("SDL_RENDER_DRIVER");
        const char* scaling = std::getenv("ZINE_WINDOW_SCALING");
        if (!driver || !*driver) {
            if (!scaling || std::strcmp(scaling, "process") != 0)
                canvas_ = make_render_canvas(window_, square_, starts_black, why);
            if (!canvas_) canvas_ = make_surface_canvas(window_, square_, starts_black, why);
        }
        if (!canvas_) canvas_ = make_renderer_canvas(window_, square_, why);
        return canvas_ != nullptr;
    }

    // The start of the next frame that will look different from what is
    // shown: the next one when something changed, else the next change of
    // the blink or cursor phase (they change on multiples of 8 frames).
    std::uint64_t next_frame_wanted_ns(const Machine& m) const {
        const std::uint64_t next = m.frame() + 1;
        if (!have_picture_ || redraw_ || picture_hash(m, next) != shown_hash_) return frame_clock::frame_start_ns(next);
        const std::uint64_t phase = (next / 8 + 1) * 8;
        if (picture_hash(m, phase) != shown_hash_) return frame_clock::frame_start_ns(phase);
        return ~std::uint64_t(0);
    }

    // For measuring start-up: with ZINE_FIRST_PICTURE_STAMP set, the wall
    // clock time at which the first picture was handed to the display, and
    // the CPU time spent until then, go to standard error.
    static void note_first_picture() {
        if (!std::getenv("ZINE_FIRST_PICTURE_STAMP")) return;
        timespec now{}, cpu{};
        clock_gettime(CLOCK_REALTIME, &now);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "first picture at %lld%09ld after %lld%09ld ns of CPU\n",
                     static_cast<long long>(now.tv_sec), now.tv_nsec, static_cast<long long>(cpu.tv_sec), cpu.tv_nsec);
    }

    void close() {
        canvas_.reset();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }

    void present() {
        canvas_->redraw();
        redraw_ = false;
    }

    // Whether a window whose top left corner is at x, y would be seen.
    static bool on_a_display(int x, int y) {
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r{};
            if (SDL_GetDisplayBounds(i, &r) == 0 && x >= r.x && y >= r.y && x < r.x + r.w - 64 && y < r.y + r.h - 64)
                return true;
        }
        return false;
    }

    // The place and size to come back to: the window's own, or in full
    // screen the ones it had before.
    WindowPlacement current_placement() const {
        WindowPlacement p;
        p.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (p.fullscreen) {
            p.w = windowed_.w;
            p.h = windowed_.h;
            p.placed = windowed_.x != int(SDL_WINDOWPOS_CENTERED);
            p.x = p.placed ? windowed_.x : 0;
            p.y = p.placed ? windowed_.y : 0;
        } else {
            SDL_GetWindowPosition(window_, &p.x, &p.y);
            SDL_GetWindowSize(window_, &p.w, &p.h);
            p.placed = true;
        }
        return p;
    }

    // Leaving full screen puts the window back where it was and as large,
    // which window managers do not all do by themselves.
    void toggle_fullscreen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        SDL_SetWindowFullscreen(window_, 0);
        if (windowed_.w > 0 && windowed_.h > 0) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }

    // Ctrl+F5: the adapter's own 720x400 picture of this moment.
    void save_picture(Machine& m) {
        std::vector<std::uint32_t> picture(std::size_t(scan_width) * scan_height);
        scan_out(m, m.frame(), picture.data());
        save_png(shot_name_, picture.data(), scan_width, scan_height);
    }

    // Alt+F5: the window's contents as they are on the screen.
    void save_window() {
        if (!have_picture_) return;
        int w = 0, h = 0;
        std::vector<std::uint32_t> shot;
        if (!canvas_->read_window(shot, w, h)) return;
        save_png(shot_name_ + "-window", shot.data(), w, h);
    }

    // A screenshot under the next free name, and where it went said on
    // standard error and for a few seconds in the window's title.
    void save_png(const std::string& stem, const std::uint32_t* pixels, int w, int h) {
        const std::string name = shot_name_.empty() ? std::string() : reserve_screenshot_name(stem, ".png");
        const bool saved = !name.empty() && write_png(name, pixels, w, h);
        const std::string note = saved ? "saved " + name : "could not save the picture (no folder takes it)";
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), note.c_str());
        SDL_SetWindowTitle(window_, (title_ + ": " + note).c_str());
        title_until_ = Clock::now() + std::chrono::seconds(4);
    }

    void handle_event(Machine& m, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                m.request_stop();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    m.request_stop();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    held_ |= keys_down_now(window_);
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
                redraw_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // The textures are gone: make them again and scan anew.
                canvas_->device_reset();
                have_picture_ = false;
                break;
            case SDL_SYSWMEVENT: {
                // Comes just before SDL's own event of the same key.
                const SystemKeyEvent key = system_key_event(e.syswm.msg);
                if (key.code <= 0 || key.code >= int(held_.size()) || !held_[std::size_t(key.code)]) break;
                if (key.pressed)
                    ignore_key_ = true;
                else
                    held_.reset(std::size_t(key.code));
                break;
            }
            case SDL_KEYDOWN:
                if (ignore_key_) {
                    ignore_key_ = false;
                    text_swallowed_ = true;
                    break;
                }
                key_down(m, e.key.keysym);
                break;
            case SDL_TEXTINPUT:
                text_input(m, e.text.text);
                break;
            case SDL_MOUSEWHEEL: {
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                const std::optional<KeyStroke> stroke = bios_special_key(notches > 0 ? PcKey::up : PcKey::down, {});
                for (int i = 0; stroke && i < std::min(std::abs(notches), 3); ++i) key_stroke(m, *stroke);
                break;
            }
            default:
                break;
        }
    }

    // A key for the program, unless the key overlay takes it.
    void key_stroke(Machine& m, const KeyStroke& stroke) {
        if (overlay_.take(stroke))
            have_picture_ = false;  // scan anew, with or without the overlay
        else
            m.keyboard.push(stroke);
    }

    void key_down(Machine& m, const SDL_Keysym& k) {
        text_swallowed_ = false;
        const KeyMods mods{(k.mod & KMOD_SHIFT) != 0, (k.mod & KMOD_CTRL) != 0, (k.mod & KMOD_ALT) != 0};
        const bool left_alt = (k.mod & KMOD_LALT) != 0;
        if (left_alt && (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER)) {
            toggle_fullscreen();
            redraw_ = true;
            return;
        }
        if (k.sym == SDLK_F5 && mods.ctrl) return save_picture(m);
        if (k.sym == SDLK_F5 && mods.alt) return save_window();
        if (mods.ctrl && (k.scancode == SDL_SCANCODE_PAUSE || k.sym == SDLK_c)) return m.request_stop();
        if (overlay_.shown && (k.scancode < SDL_SCANCODE_LCTRL || k.scancode > SDL_SCANCODE_RGUI)) {
            // Any other key but a modifier hides the overlay, and its text with it.
            overlay_.shown = false;
            have_picture_ = false;
            text_swallowed_ = true;
            return;
        }
        std::optional<KeyStroke> stroke;
        if (auto key = special_key(k.sym, (k.mod & KMOD_NUM) != 0)) {
            stroke = bios_special_key(*key, mods);
        } else if (k.sym >= 0x20 && k.sym < 0x7F) {
            // Ctrl and Alt combinations carry no text of their own.
            if (mods.ctrl && !mods.alt)
                stroke = bios_ctrl_char(char(k.sym));
            else if (left_alt && !mods.ctrl)
                stroke = bios_alt_char(char(k.sym));
        }
        if (stroke) key_stroke(m, *stroke);
    }

    void text_input(Machine& m, const char* text) {
        const SDL_Keymod mod = SDL_GetModState();
        if ((mod & KMOD_CTRL) || (mod & KMOD_LALT)) return;  // handled as a key
        if (text_swallowed_) {
            text_swallowed_ = false;
            return;
        }
        for (char32_t c : utf8_code_points(text))
            if (auto stroke = bios_typed_char(c)) m.keyboard.push(*stroke);
    }

    bool square_;
    WindowPlacement asked_;  // by the command line, or as the last run left it
    int scale_ = 0;          // --scale
    std::optional<WindowPlacement> placement_;
    std::string title_;
    StartKeys start_keys_;
    KeyOverlayState overlay_;
    bool text_swallowed_ = false;      // the key that hid the overlay, or a held key, types nothing
    std::bitset<256> held_;            // X key codes down since before the window had them, till released
    bool ignore_key_ = false;          // SDL's event of a held key's repeat is next
    std::string program_;              // in messages
    std::string shot_name_;            // screenshots are FOLDER/NAME-0001.png; empty: no folder takes them
    Clock::time_point title_until_{};  // the title says where a screenshot went until then
    std::string data_folder_;          // the magazine's folder name, for the compose cache
    SDL_Rect windowed_{};              // size and place before full screen
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowCanvas> canvas_;
    ScrollingScanOut scanner_;
    std::vector<std::uint32_t> pixels_;  // the picture with the key overlay over it
    std::uint64_t shown_hash_ = 0;
    bool have_picture_ = false;
    bool redraw_ = false;
    Clock::time_point next_events_{};
    int x11_fd_ = -1;  // the display's connection, which a key wait sleeps on (X11)
};
}  // namespace

Frontend* make_sdl_window(const PlatformOptions& options, const std::string& title, std::string& why) {
    auto w = std::make_unique<WindowFrontend>(options, title);
    if (!w->open(why)) return nullptr;
    return w.release();
}

extern "C" const SdlModule* zine_sdl_module_entry() {
    static const SdlModule module{&make_sdl_window, &sdl_open_audio, &sdl_close_audio};
    return &module;
}
