// The window as the program sees it: the SDL module is loaded only when a
// window is asked for.
#include <cstdlib>

#include "frontends/frontend.h"
#include "sdl/sdl_module.h"

bool display_available() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::unique_ptr<Frontend> make_window_frontend(const PlatformOptions& options, const std::string& title,
                                               std::string& why) {
    const SdlModule* module = sdl_module(why);
    if (!module) return nullptr;
    return std::unique_ptr<Frontend>(module->make_window(options, title, why));
}
