#include "sdl/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {
// The module lies beside the program in the build tree, in lib/moonquill/
// next to bin/ once installed, or (for a program of the build tree outside
// bin/) where the build put it.
std::string module_path() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, std::size_t(n));
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        for (const std::string& path : {dir + ZINE_SDL_MODULE_NAME, dir + ZINE_SDL_MODULE_INSTALLED})
            if (access(path.c_str(), R_OK) == 0) return path;
    }
    return ZINE_SDL_MODULE_BUILT;
}
}  // namespace

// Kept for the whole process: a library is loaded once per process, and
// every window and audio device of it use the same one.
const SdlModule* sdl_module(std::string& why) {
    static const SdlModule* module = nullptr;
    static std::string failure;
    if (!module && failure.empty()) {
        const std::string path = module_path();
        // Lazily bound: SDL brings some fifty libraries, and binding all
        // their symbols up front costs a window's start 15-20 ms of CPU; a
        // library that is missing still fails here.
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        auto entry =
            handle ? reinterpret_cast<const SdlModule* (*)()>(dlsym(handle, "zine_sdl_module_entry")) : nullptr;
        if (entry) module = entry();
        if (!module) failure = std::string("cannot load ") + path + ": " + (handle ? "no entry point" : dlerror());
    }
    if (!module) why = failure;
    return module;
}
