// The host's audio device. Its thread only takes frames from the ring; the
// speaker's changes come over through a timeline, told each time the
// machine's clock moves, and are played a device block behind the machine.
// The device is opened the first time something is to be heard, so a run
// that plays nothing never loads the sound libraries and the first picture
// never waits for them.
#include "audio/audio_output.h"
#include "audio/speaker_timeline.h"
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
        // Each change at the moment it was made, not at the next step of
        // machine time: a bell's two changes are 75 ms apart to the frame.
        bool heard = m.speaker.hz != 0;
        for (const SpeakerChange& c : m.speaker.changes) {
            speaker_.note(c.t_ns, c.hz);
            heard = heard || c.hz != 0;
        }
        m.speaker.changes.clear();
        speaker_.note(m.now_ns(), m.speaker.hz);
        if (heard && !tried_) open();
    }
    void finish(Machine& m) override {
        time_passed(m);
        speaker_.note(m.now_ns(), 0);
    }

    bool open() {
        tried_ = true;
        std::string why;
        module_ = sdl_module(why);
        if (module_) device_ = module_->open_audio(rate, &DeviceOutput::fill, this, why);
        if (!device_ && on_unavailable) on_unavailable(why.empty() ? "no device answered" : why);
        return device_ != nullptr;
    }

private:
    void close() {
        if (device_) module_->close_audio(device_);
        device_ = nullptr;
    }

    static void fill(void* self, StereoFrame* out, std::size_t n) {
        auto* d = static_cast<DeviceOutput*>(self);
        d->mix_music(out, n);
        const SpeakerTimeline::Tones tones = d->speaker_.take(n, rate);
        for (std::size_t i = 0; i < tones.count; ++i) {
            const SpeakerTimeline::Run& run = tones.runs[i];
            d->add_speaker(out + run.first, run.end - run.first, run.hz);
        }
        d->apply_host_volume(out, n);
    }

    const SdlModule* module_ = nullptr;
    void* device_ = nullptr;
    bool tried_ = false;
    SpeakerTimeline speaker_;
};
}  // namespace

std::unique_ptr<AudioOutput> open_device_output() {
    auto out = std::make_unique<DeviceOutput>();
    if (!out->open()) return nullptr;
    return out;
}

std::unique_ptr<AudioOutput> device_output_on_first_use() { return std::make_unique<DeviceOutput>(); }
