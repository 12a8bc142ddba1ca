#pragma once
// The sound output of the machine: 44.1 kHz, 16-bit stereo. The sound kit
// queues the music into a ring; whoever plays the output takes it from there
// at the music volume and adds the PC speaker's square wave.
//
// Two kinds exist. A device output hands the sound to the host's audio
// device (SDL2), which drains the ring on its own thread. An output on
// machine time plays exactly up to the machine's clock each time it moves,
// so frame n of a recording is machine time n / 44100 s; headless runs use
// it, writing a WAV file or nothing at all.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_ring.h"
#include "pc/machine_audio.h"

class AudioOutput : public MachineAudio {
public:
    static constexpr int rate = 44100;

    AudioOutput();
    ~AudioOutput() override;

    // The sound kit's side, on the machine's thread.
    std::size_t music_queued() const { return ring_.queued(); }
    std::size_t queue_music(const StereoFrame* frames, std::size_t n) { return ring_.write(frames, n); }
    void drop_music() { ring_.drop_queued(); }
    void set_music_volume(std::uint8_t v) { music_volume_.store(v, std::memory_order_relaxed); }
    std::uint8_t music_volume() const { return music_volume_.load(std::memory_order_relaxed); }
    // The volume on this computer in percent (--volume), over everything
    // the device plays; the program's own music volume is apart from it.
    void set_host_volume(int percent) { host_volume_.store(percent, std::memory_order_relaxed); }

    // Called once when the program ends.
    virtual void finish(Machine&) {}
    // The first failure to write a recording, as a message; empty while none.
    virtual std::string failure() const { return {}; }
    // Whether the output can be heard; a device that opens on first use
    // opens here.
    virtual bool usable() { return true; }
    // Told once, with the reason, when the host's audio device cannot be
    // opened (from the machine's thread).
    std::function<void(const std::string& why)> on_unavailable;

protected:
    // Fills `out` with n frames: queued music at the music volume (silence
    // where the ring runs dry) plus the speaker sounding at `speaker_hz`.
    void mix(StereoFrame* out, std::size_t n, std::uint32_t speaker_hz) {
        mix_music(out, n);
        add_speaker(out, n, speaker_hz);
    }
    // The two halves of mix(): the music alone, then the speaker's square
    // wave added to n frames.
    void mix_music(StereoFrame* out, std::size_t n);
    void add_speaker(StereoFrame* out, std::size_t n, std::uint32_t speaker_hz);
    // The host's volume over n frames of the finished mix.
    void apply_host_volume(StereoFrame* out, std::size_t n) const;

private:
    AudioRing ring_;
    std::atomic<std::uint8_t> music_volume_{255};
    std::atomic<int> host_volume_{100};
    double speaker_phase_ = 0;  // in periods, 0..1
};

// A headless run's output: on machine time, written to `wav_path` when one
// is given, otherwise played to nobody.
class MachineTimeOutput : public AudioOutput {
public:
    explicit MachineTimeOutput(const std::string& wav_path = {});
    ~MachineTimeOutput() override;

    void time_passed(Machine& m) override;
    void finish(Machine& m) override;
    std::string failure() const override;

    // Tests: keep every frame played in `frames`.
    void capture_into(std::vector<StereoFrame>* frames) { capture_ = frames; }
    std::uint64_t frames_played() const { return played_; }

private:
    struct Wav;
    std::unique_ptr<Wav> wav_;
    std::vector<StereoFrame>* capture_ = nullptr;
    std::uint64_t played_ = 0;
    std::size_t speaker_seen_ = 0;  // speaker changes already taken in
    std::uint32_t speaker_hz_ = 0;
};

// The host's audio device, or none when no device can be opened.
std::unique_ptr<AudioOutput> open_device_output();
// The host's audio device, opened when first needed (usable(), or a tone of
// the speaker); unusable when it cannot be opened.
std::unique_ptr<AudioOutput> device_output_on_first_use();

// The output a program runs with: the host's device when `device` is asked
// for and no recording is (opened on first use), else an output on machine
// time (recording to `wav_path` when one is given).
std::unique_ptr<AudioOutput> open_audio_output(bool device, const std::string& wav_path);
