// The host's audio device. Its thread only takes frames from the ring; the
// speaker's frequency comes over in one atomic value, taken from the machine
// each time its clock moves. The device is opened the first time something
// is to be heard, so a run that plays nothing never loads the sound
// libraries and the first picture never waits for them.
#include <atomic>

#include "audio/audio_output.h"
#include "pc/machine.h"
#include "sdl/sdl_module.h"

namespace {
class DeviceOutput : public AudioOutput {
public:
    ~DeviceOutput() override { close(); }

    bool usable() override {
        if (!tried_) open();
        return device_ != nullptr;
    }

    void time_passed(Machine& m) override {
        speaker_hz_.store(m.speaker.hz, std::memory_order_relaxed);
        if (m.speaker.hz != 0 && !tried_) open();
    }
    void finish(Machine&) override { speaker_hz_.store(0, std::memory_order_relaxed); }

    bool open() {
        tried_ = true;
        std::string why;
        module_ = sdl_module(why);
        if (module_) device_ = module_->open_audio(rate, &DeviceOutput::fill, this);
        return device_ != nullptr;
    }

private:
    void close() {
        if (device_) module_->close_audio(device_);
        device_ = nullptr;
    }

    static void fill(void* self, StereoFrame* out, std::size_t n) {
        auto* d = static_cast<DeviceOutput*>(self);
        d->mix(out, n, d->speaker_hz_.load(std::memory_order_relaxed));
    }

    const SdlModule* module_ = nullptr;
    void* device_ = nullptr;
    bool tried_ = false;
    std::atomic<std::uint32_t> speaker_hz_{0};
};
}  // namespace

std::unique_ptr<AudioOutput> open_device_output() {
    auto out = std::make_unique<DeviceOutput>();
    if (!out->open()) return nullptr;
    return out;
}

std::unique_ptr<AudioOutput> device_output_on_first_use() { return std::make_unique<DeviceOutput>(); }
