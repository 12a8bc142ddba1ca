#pragma once
// SDL2 and the libraries under it (X11, Wayland, PulseAudio, ALSA and more:
// some fifty in all) cost a run that uses neither a window nor an audio
// device its start-up time. The window frontend and the audio device are
// therefore built into a module of their own, loaded the first time a run
// asks for one of them; the module takes everything else from the program
// that loads it.
#include <cstddef>
#include <string>

class Frontend;
struct PlatformOptions;
struct StereoFrame;

struct SdlModule {
    // The window frontend (see frontends/frontend.h); none, with the reason
    // in `why`.
    Frontend* (*make_window)(const PlatformOptions& options, const std::string& title, std::string& why);
    // Opens the host's audio device for 16-bit stereo at `rate` Hz and
    // starts it; `fill` is then called on the device's own thread for each
    // block it needs. None, with SDL's reason in `why`, when no device can
    // be opened.
    void* (*open_audio)(int rate, void (*fill)(void* user, StereoFrame* out, std::size_t n), void* user,
                        std::string& why);
    void (*close_audio)(void* device);
};

// The module, loaded on the first call; none, with the reason in `why`.
const SdlModule* sdl_module(std::string& why);

// The module's one entry point.
extern "C" const SdlModule* zine_sdl_module_entry();
