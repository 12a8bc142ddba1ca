// The browser's sound output: mixed on machine time as a headless run mixes
// it (the machine follows the page's clock, so that is real time too), and
// handed to the page's audio worklet in batches. The worklet keeps a bounded
// queue: a late batch is played late, never piled up.
#include <algorithm>
#include <vector>

#include "audio/audio_output.h"
#include "frontends/browser/page.h"

namespace {
constexpr std::size_t batch_frames = 2048;  // about 46 ms

class PageAudioOutput : public MachineTimeOutput {
public:
    PageAudioOutput() {
        frames_.reserve(batch_frames * 2);
        capture_into(&frames_);
    }

    void time_passed(Machine& m) override {
        MachineTimeOutput::time_passed(m);
        if (frames_.size() >= batch_frames) hand_over();
    }

    void finish(Machine& m) override {
        MachineTimeOutput::finish(m);
        hand_over();
    }

private:
    // Silence is not sent: the worklet plays silence when its queue is
    // empty. The first silent batch after sound is, though: the worklet
    // gathers a reserve before it plays, and a short tone alone in one batch
    // would otherwise wait there for the next sound.
    void hand_over() {
        const bool silent = std::all_of(frames_.begin(), frames_.end(),
                                        [](const StereoFrame& f) { return f.left == 0 && f.right == 0; });
        if ((!silent || sounded_) && mq_audio_running())
            mq_audio(reinterpret_cast<const std::int16_t*>(frames_.data()), int(frames_.size()));
        sounded_ = !silent;
        frames_.clear();
    }

    std::vector<StereoFrame> frames_;
    bool sounded_ = false;
};
}  // namespace

// In the browser build the host's audio device is the page's, always there
// (it plays once the page may: after a key or a click).
std::unique_ptr<AudioOutput> open_device_output() { return std::make_unique<PageAudioOutput>(); }
std::unique_ptr<AudioOutput> device_output_on_first_use() { return open_device_output(); }
