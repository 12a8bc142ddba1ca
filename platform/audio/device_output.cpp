// The host's audio device through SDL2. Its callback runs on SDL's own
// thread and only takes frames from the ring; the speaker's frequency comes
// over in one atomic value, taken from the machine each time its clock moves.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "audio/audio_output.h"
#include "pc/machine.h"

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

class DeviceOutput : public AudioOutput {
public:
    bool open() {
        QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &DeviceOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    ~DeviceOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void time_passed(Machine& m) override { speaker_hz_.store(m.speaker.hz, std::memory_order_relaxed); }
    void finish(Machine&) override { speaker_hz_.store(0, std::memory_order_relaxed); }

private:
    static void callback(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<DeviceOutput*>(self);
        out->mix(reinterpret_cast<StereoFrame*>(stream), std::size_t(bytes) / sizeof(StereoFrame),
                 out->speaker_hz_.load(std::memory_order_relaxed));
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::atomic<std::uint32_t> speaker_hz_{0};
};
}  // namespace

std::unique_ptr<AudioOutput> open_device_output() {
    auto out = std::make_unique<DeviceOutput>();
    if (!out->open()) return nullptr;
    return out;
}
