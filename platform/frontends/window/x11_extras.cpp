#include "frontends/window/x11_extras.h"

#include <SDL_syswm.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

void use_compose_cache(const std::string& folder) {
    if (std::getenv("XCOMPOSECACHE")) return;
    std::string cache;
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
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return;
    setenv("XCOMPOSECACHE", cache.c_str(), 0);
}

bool paint_background_black(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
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
    return {};
}
