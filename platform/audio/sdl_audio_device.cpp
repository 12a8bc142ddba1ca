// The host's audio device through SDL2, part of the SDL module: opened for
// 16-bit stereo, its callback hands each block SDL asks for to `fill`.
#include "audio/sdl_audio_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "audio/audio_ring.h"

namespace {
// Sound libraries under SDL report a missing device on standard error; the
// missing device is answered by the sound kit, and a terminal frontend must
// not see such lines written across its screen.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

struct Device {
    SDL_AudioDeviceID id = 0;
    void (*fill)(void*, StereoFrame*, std::size_t) = nullptr;
    void* user = nullptr;
};

void callback(void* self, Uint8* stream, int bytes) {
    auto* d = static_cast<Device*>(self);
    d->fill(d->user, reinterpret_cast<StereoFrame*>(stream), std::size_t(bytes) / sizeof(StereoFrame));
}
}  // namespace

void* sdl_open_audio(int rate, void (*fill)(void*, StereoFrame*, std::size_t), void* user, std::string& why) {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    auto* d = new Device{0, fill, user};
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 8192;  // about 186 ms a block: few wake-ups, well inside what is queued
    want.callback = &callback;
    want.userdata = d;
    SDL_AudioSpec have{};
    d->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d->id == 0) {
        why = SDL_GetError();
        delete d;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(d->id, 0);
    return d;
}

void sdl_close_audio(void* device) {
    auto* d = static_cast<Device*>(device);
    if (!d) return;
    SDL_CloseAudioDevice(d->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete d;
}
