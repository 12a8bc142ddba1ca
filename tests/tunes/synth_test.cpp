// The instrument synthesizer, judged by what the players make of its
// samples: pitch, seamless loops, clean endings and the storage flags.
#include "tools/tunec/synth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tunes/module_probe.h"
#include "tools/dsmf/dsmf_song.h"
#include "tools/tunec/tune_compiler.h"

namespace {

// A base sound for the tests to vary. Its sustain above zero is what makes the sample loop; attack
// and decay are in seconds.
tunec::InstrumentSpec sustained(tunec::Wave wave) {
    tunec::InstrumentSpec spec;
    spec.number = 1;
    spec.name = "test";
    spec.wave = wave;
    spec.attack = 0.01;
    spec.decay = 0.1;
    spec.sustain = 0.6;
    return spec;
}

TEST(Synth, SustainedSoundsLoopWithoutASeam) {
    // The cycle just before the loop and the last cycle inside it must be
    // the same wave: then jumping from the loop end back to its start is
    // inaudible. Checked for every ingredient that makes loops harder.
    struct Case {
        const char* what;
        tunec::InstrumentSpec spec;
    } cases[] = {
        {"plain square", sustained(tunec::Wave::kSquare)},
        {"detuned saw",
         [] {
             auto s = sustained(tunec::Wave::kSaw);
             s.detune_cents = 9;
             return s;
         }()},
        {"sub octave",
         [] {
             auto s = sustained(tunec::Wave::kTriangle);
             s.sub = 0.5;
             return s;
         }()},
        {"resonant filter",
         [] {
             auto s = sustained(tunec::Wave::kSaw);
             s.lowpass = 1500;
             s.lowpass_q = 2;
             s.highpass = 80;
             return s;
         }()},
        {"pitch sweep",
         [] {
             auto s = sustained(tunec::Wave::kSine);
             s.sweep_semitones = 12;
             s.sweep_time = 0.02;
             return s;
         }()},
        {"long period",
         [] {
             auto s = sustained(tunec::Wave::kSaw);
             s.period = 128;
             return s;
         }()},
    };
    // The samples are examined directly here, without a player in between.
    for (const auto& c : cases) {
        dsmf::Instrument inst = tunec::render_instrument(c.spec);
        ASSERT_TRUE(inst.loops) << c.what;
        EXPECT_EQ(inst.loop_end, inst.samples.size()) << c.what;
        const uint32_t period = static_cast<uint32_t>(c.spec.period);
        // The comparison below starts one period before the loop. With a smaller loop_start the
        // unsigned subtraction would wrap to a huge index.
        ASSERT_GE(inst.loop_start, period) << c.what;
        // The loop must hold whole cycles, or the wave would jump in phase at each repeat.
        EXPECT_EQ((inst.loop_end - inst.loop_start) % period, 0u) << c.what;
        int worst = 0;
        // Sample k of the cycle before loop_start is held against sample k of the cycle before
        // loop_end. Differences of up to two steps of the 8-bit range are let through.
        for (uint32_t k = 0; k < period; ++k)
            worst = std::max(
                worst, std::abs(inst.samples[inst.loop_start - period + k] - inst.samples[inst.loop_end - period + k]));
        EXPECT_LE(worst, 2) << c.what;
        // At C-4 one period of samples has to last one cycle of middle C. With a middle C near
        // 261.63 Hz, a period of 128 gives a rate of about 33489 Hz.
        EXPECT_EQ(inst.base_rate, std::lround(tunec::kMiddleC * c.spec.period)) << c.what;
    }
}

TEST(Synth, OneShotSoundsEndInSilenceAndUseTheFullRange) {
    // Sustain is left unset, which makes this a one-shot. Its rate is given outright, as there is
    // no loop to fit whole cycles into.
    tunec::InstrumentSpec kick;
    kick.number = 1;
    kick.name = "kick";
    kick.freq = 50;
    kick.sweep_semitones = 24;
    kick.sweep_time = 0.03;
    kick.attack = 0.001;
    kick.decay = 0.3;
    kick.rate = 22050;
    dsmf::Instrument inst = tunec::render_instrument(kick);
    EXPECT_FALSE(inst.loops);
    EXPECT_EQ(inst.base_rate, 22050);
    // The length is attack plus decay times the rate: 0.301 * 22050 is about 6637 samples, with
    // one to spare for rounding.
    EXPECT_NEAR(double(inst.samples.size()), 0.301 * 22050, 1.0);
    int peak = 0;
    for (int8_t v : inst.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GE(peak, 120);
    // The last eight samples must have faded to nearly zero, or the note would end in a click.
    for (size_t i = inst.samples.size() - 8; i < inst.samples.size(); ++i) EXPECT_LE(std::abs(inst.samples[i]), 1);
}

TEST(Synth, ParametersThatCannotMakeASampleAreRefused) {
    // Four seconds of attack and decay come before the loop could start, more than the 65535
    // samples an instrument may hold.
    auto too_long = sustained(tunec::Wave::kSaw);
    too_long.attack = 2;
    too_long.decay = 2;
    EXPECT_THROW(tunec::render_instrument(too_long), std::invalid_argument);
    auto looped_rate = sustained(tunec::Wave::kSaw);
    looped_rate.rate = 22050;  // a loop needs whole cycles: the rate comes from the period
    EXPECT_THROW(tunec::render_instrument(looped_rate), std::invalid_argument);
    // Without sustain there is no loop, and with no attack or decay the one-shot would have no
    // length at all.
    auto silent = sustained(tunec::Wave::kSine);
    silent.sustain = 0;
    silent.attack = 0;
    silent.decay = 0;
    EXPECT_THROW(tunec::render_instrument(silent), std::invalid_argument);
}

// Builds the smallest complete tune: one note and 63 empty rows make the 64 rows of a pattern. The
// instrument lines must be indented and end in a newline, since the track statement follows them
// directly.
std::string one_note_tune(const std::string& instrument_lines, const std::string& note) {
    return "channels 4\ninstrument 1 \"probe\"\n" + instrument_lines + "track t ins 01: " + note +
           " [.]x63\npattern p: t\norder p\n";
}

TEST(Synth, NotesSoundAtTheirPitchInLibopenmpt) {
    struct Case {
        std::string instrument;
        std::string note;
        double hz;
    } cases[] = {
        {"  wave sine\n  envelope 0.01 0.1 0.8\n", "C-4", 261.63},
        {"  wave sine\n  envelope 0.01 0.1 0.8\n", "A-4", 440.0},
        {"  wave triangle\n  envelope 0.01 0.1 0.8\n", "A-2", 110.0},
        {"  wave sine\n  envelope 0.01 0.1 0.8\n  period 128\n", "E-5", 659.26},
        // A one-shot tuned by frequency: 65.4 Hz at C-4, so A-4 sounds A-2.
        {"  wave sine\n  freq 65.406\n  rate 8000\n  envelope 0.001 3 0\n", "A-4", 110.0},
    };
    for (const auto& c : cases) {
        // This takes the whole way from notation through compiler and file writer to the player,
        // so an error in the base rate, the note number or the stored header shows up as a wrong
        // pitch.
        std::vector<uint8_t> module = dsmf::write_song(tunec::compile_tune(one_note_tune(c.instrument, c.note)));
        // Measuring starts after attack and decay even for the lowest looped note: A-2 plays at
        // 110 / 261.63 = 0.42 of the base rate, which stretches 0.11 s to about 0.26 s. The
        // one-shot at A-4 runs 1.68 times as fast and still lasts about 1.78 s, past the end of
        // the window. The tolerance of 0.4 percent is about 7 cents, far less than a semitone.
        EXPECT_NEAR(measure_pitch(module, 0.3, 1.3), c.hz, c.hz * 0.004) << c.note << "\n" << c.instrument;
    }
}

TEST(Synth, DeltaStorageSetsItsFlagAndDecodesToTheSameSound) {
    const std::string sound = "  wave saw\n  detune 6\n  envelope 0.01 0.2 0.5\n";
    auto signed_bytes = dsmf::write_song(tunec::compile_tune(one_note_tune(sound + "  store signed\n", "C-4")));
    auto delta_bytes = dsmf::write_song(tunec::compile_tune(one_note_tune(sound + "  store delta\n", "C-4")));
    ASSERT_EQ(signed_bytes.size(), delta_bytes.size());
    const size_t flags = 12 + 8 + 192 + 8 + 13;  // first instrument header, flag word
    // The sum above is 233. One byte is enough here, as the flags compared sit in the low half of
    // the little-endian word.
    EXPECT_EQ(signed_bytes[flags], dsmf::kFlagLoop | dsmf::kFlagSigned);
    EXPECT_EQ(delta_bytes[flags], dsmf::kFlagLoop | dsmf::kFlagSigned | dsmf::kFlagDelta);
    EXPECT_NE(signed_bytes, delta_bytes);
    dsmf::Song from_signed = dsmf::read_song(signed_bytes), from_delta = dsmf::read_song(delta_bytes);
    // The reader undoes the differences, so the storage form must not be visible in the samples it
    // returns.
    EXPECT_EQ(from_signed.instruments[0].samples, from_delta.instruments[0].samples);
    // Stored differences: the first byte is the first sample, then each byte
    // is the step from the previous one.
    const size_t data = flags - 13 + 64;
    const auto& samples = from_signed.instruments[0].samples;
    // Counting starts at 1 because the first byte has no predecessor. The cast wraps large steps:
    // from 100 down to -100 is -200, stored as 56.
    for (size_t i = 1; i < 200; ++i)
        ASSERT_EQ(delta_bytes[data + i], static_cast<uint8_t>(samples[i] - samples[i - 1])) << i;
}

}  // namespace
