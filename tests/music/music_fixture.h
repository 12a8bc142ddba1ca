#pragma once
// A fresh machine and music state with a sound output on machine time
// that keeps every frame it plays, in a scratch directory.
#include <cmath>
#include <vector>

#include "audio/audio_output.h"
#include "soundkit/sound_card_config.h"
#include "soundkit/sound_kit.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scratch_dir.h"
#include "zine/music/music_state.h"
#include "zine/music/timer_service.h"

class MusicTest : public MachineTest {
protected:
    MusicTest() {
        m.audio = &output;
        con.audio = &output;
        output.capture_into(&frames);
    }
    ~MusicTest() override { m.audio = nullptr; }

    static SoundCardConfig card(int type, int rate = 44100) {
        SoundCardConfig c;
        c.card_type = std::uint8_t(type);
        c.rate = std::uint16_t(rate);
        return c;
    }
    static void write_config(int type, int rate = 44100) {
        std::uint8_t bytes[8];
        encode_sound_config(card(type, rate), bytes);
        ScratchDir::write("SOUND.CFG", std::vector<std::uint8_t>(bytes, bytes + 8));
    }

    static std::size_t frame_at_ms(double ms) { return std::size_t(ms * AudioOutput::rate / 1000); }
    // Root mean square of the frames played between two machine times.
    double rms(double from_ms, double to_ms) const {
        std::size_t a = frame_at_ms(from_ms), b = std::min(frame_at_ms(to_ms), frames.size());
        double sum = 0;
        for (std::size_t i = a; i < b; ++i)
            sum += double(frames[i].left) * frames[i].left + double(frames[i].right) * frames[i].right;
        return b > a ? std::sqrt(sum / double(2 * (b - a))) : 0;
    }
    double now_ms() const { return double(m.now_ns()) / 1e6; }

    MusicState music;
    ScratchDir dir;
    MachineTimeOutput output;
    std::vector<StereoFrame> frames;
};
