/*
 * Reaches past SDL to Xlib, using the display and window that SDL reports. The functions that take
 * a window look these up anew at each call, and answer -1, false or no keys when the driver is not
 * X11 or X11 was not compiled in. Two functions change the whole process instead, one through an
 * environment variable and one through Xlib's single error handler.
 */
#include "frontends/window/x11_extras.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

void use_compose_cache(const std::string& folder) {
    if (std::getenv("XCOMPOSECACHE")) return;
    std::string cache;
    // A relative or empty XDG_CACHE_HOME counts as unset, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        cache = std::string(home) + "/.cache";
    else
        return;
    // The X library takes a folder only when it is its user's and nobody
    // else may write there.
    mkdir(cache.c_str(), 0700);
    cache += "/" + folder;
    mkdir(cache.c_str(), 0700);
    cache += "/compose";
    // A parent that could not be made shows up here as ENOENT, and the variable then stays unset.
    // EEXIST is the normal case from the second start on.
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return;
    setenv("XCOMPOSECACHE", cache.c_str(), 0);
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// Also marks the handler as installed: a second XSetErrorHandler would return on_x_error itself,
// which would then call itself without end.
XErrorHandler earlier_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return earlier_handler ? earlier_handler(display, error) : 0;
}

bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL reads the version to know which layout the caller was built with, so it must be set
    // before the query.
    SDL_VERSION(&info.version);
    // info.info is a union: its x11 member means something only under this subsystem.
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
Display* x11_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    return x11_info(window, info) ? info.info.x11.display : nullptr;
}
}  // namespace
#endif

void tolerate_events_to_gone_windows() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!earlier_handler) earlier_handler = XSetErrorHandler(on_x_error);
#endif
}

int x11_event_fd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* display = x11_display(window)) return ConnectionNumber(display);
#else
    (void)window;
#endif
    return -1;
}

bool x11_events_queued(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* display = x11_display(window)) return XPending(display) > 0;
#else
    (void)window;
#endif
    return false;
}

bool paint_background_black(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!x11_info(window, info)) return false;
    Display* display = info.info.x11.display;
    // This changes no pixels already on screen; the server uses the background when it next clears
    // or exposes the window.
    XSetWindowBackground(display, info.info.x11.window, BlackPixel(display, DefaultScreen(display)));
    return true;
#else
    (void)window;
    return false;
#endif
}

std::bitset<256> keys_down_now(SDL_Window* window) {
    std::bitset<256> down;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return down;
    char keys[32] = {};
    XQueryKeymap(info.info.x11.display, keys);
    // One bit a key, lowest first: code 38 is byte 4, bit 6. The mask also drops sign bits shifted
    // in from a negative char.
    for (int code = 0; code < 256; ++code) down[std::size_t(code)] = (keys[code / 8] >> (code % 8)) & 1;
#else
    (void)window;
#endif
    return down;
}

SystemKeyEvent system_key_event(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!message || message->subsystem != SDL_SYSWM_X11) return {};
    const XEvent& e = message->msg.x11.event;
    if (e.type == KeyPress || e.type == KeyRelease) return {int(e.xkey.keycode), e.type == KeyPress};
#else
    (void)message;
#endif
    // X key codes start at 8, so code 0 cannot be mistaken for a key.
    return {};
}
