/*
 * Builds a block of sound in layers. The music overwrites the buffer, the speaker is added on top,
 * and the host volume scales the sum, so the order matters. The speaker's phase is kept between
 * calls, which lets a tone run on across blocks.
 */
#include "audio/audio_output.h"

#include <algorithm>

namespace {
constexpr std::size_t ring_frames = 65536;  // about 1.5 s
constexpr int speaker_amplitude = 6000;
}  // namespace

AudioOutput::AudioOutput() : ring_(ring_frames) {}
AudioOutput::~AudioOutput() = default;

void AudioOutput::mix_music(StereoFrame* out, std::size_t n) {
    std::size_t got = ring_.read(out, n);
    int volume = music_volume();
    // 255 is full volume and needs no scaling; at 128 a sample of 10000 becomes 5019.
    if (volume != 255) {
        for (std::size_t i = 0; i < got; ++i) {
            out[i].left = std::int16_t(out[i].left * volume / 255);
            out[i].right = std::int16_t(out[i].right * volume / 255);
        }
    }
    // Clears what the ring could not fill, as add_speaker adds to whatever is there.
    std::fill(out + got, out + n, StereoFrame{});
}

void AudioOutput::add_speaker(StereoFrame* out, std::size_t n, std::uint32_t speaker_hz) {
    // A tone above half the output rate cannot be played; the speaker is
    // then as good as silent to the ear anyway.
    if (speaker_hz == 0 || speaker_hz >= std::uint32_t(rate / 2)) {
        speaker_phase_ = 0;
        return;
    }
    // At 441 Hz the step is 0.01, a period of 100 frames. It stays below 0.5, so one subtraction
    // wraps the phase.
    double step = double(speaker_hz) / rate;
    for (std::size_t i = 0; i < n; ++i) {
        int tone = speaker_phase_ < 0.5 ? speaker_amplitude : -speaker_amplitude;
        out[i].left = std::int16_t(std::clamp(out[i].left + tone, -32768, 32767));
        out[i].right = std::int16_t(std::clamp(out[i].right + tone, -32768, 32767));
        speaker_phase_ += step;
        if (speaker_phase_ >= 1) speaker_phase_ -= 1;
    }
}

void AudioOutput::apply_host_volume(StereoFrame* out, std::size_t n) const {
    const int percent = host_volume_.load(std::memory_order_relaxed);
    if (percent >= 100) return;
    for (std::size_t i = 0; i < n; ++i) {
        out[i].left = std::int16_t(out[i].left * percent / 100);
        out[i].right = std::int16_t(out[i].right * percent / 100);
    }
}

std::unique_ptr<AudioOutput> open_audio_output(bool device, const std::string& wav_path) {
    if (device && wav_path.empty()) return device_output_on_first_use();
    return std::make_unique<MachineTimeOutput>(wav_path);
}
