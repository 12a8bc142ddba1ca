// Our own instrument synthesizer: turns a handful of synthesis parameters
// into an 8-bit signed sample with a loop where the sound sustains.
#pragma once

#include <string>

#include "tools/dsmf/dsmf_song.h"

namespace tunec {

enum class Wave { kSine, kTriangle, kSquare, kSaw, kNoise };

// Middle C. A note C-4 (49) plays an instrument at its base rate, and the
// synthesizer tunes its oscillators so that C-4 sounds at this pitch.
constexpr double kMiddleC = 261.6255653;

struct InstrumentSpec {
    int number = 0;
    std::string name;
    Wave wave = Wave::kSine;
    double pulse = 0.5;          // duty cycle of the square wave, 0.05..0.95
    double detune_cents = 0;     // a second oscillator this far away (beats, chorus)
    double sub = 0;              // level of a sine one octave below
    double noise = 0;            // level of white noise mixed into the tone
    double noise_decay = 0;      // seconds; 0: the noise follows the envelope
    double sweep_semitones = 0;  // pitch starts this far above and falls back (kick, tom)
    double sweep_time = 0.05;    // seconds, time constant of that fall
    double attack = 0.005;       // seconds
    double decay = 0.3;          // seconds, down to the sustain level (or to silence)
    double sustain = 0;          // 0..1; above 0 the sample loops and holds this level
    double lowpass = 0;          // Hz at the base rate; 0: off
    double lowpass_q = 0.707;
    double lowpass_end = 0;  // Hz the cutoff glides to over the decay; 0: no glide
    double highpass = 0;     // Hz; 0: off
    double highpass_q = 0.707;
    int volume = 64;         // default volume 0..64
    int period = 64;         // samples per cycle at the base rate (looping sounds)
    int rate = 0;            // base rate override for one-shot sounds; 0: from period
    double freq = kMiddleC;  // oscillator pitch at the base rate (one-shot sounds)
    dsmf::SampleStorage storage = dsmf::SampleStorage::kSigned;
    int line = 0;  // source line, for messages
};

// Renders the instrument. Throws std::invalid_argument with a readable
// reason when the parameters cannot make a valid sample (for example a
// sustained sound whose attack and decay do not fit in 64 KB).
dsmf::Instrument render_instrument(const InstrumentSpec& spec);

}  // namespace tunec
