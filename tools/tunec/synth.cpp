// The instrument synthesizer. Signal path, evaluated at the sample's base
// rate: band-limited oscillators (wave table per sound, with an optional
// detuned twin and a sub-octave sine) plus white noise, a pitch sweep on the
// tone, resonant low-pass and high-pass filters, then the attack/decay/
// sustain envelope. The result is normalised to the 8-bit range.
//
// Sustained sounds loop: every oscillator is tuned so that it completes a
// whole number of cycles inside the loop, and the loop starts only after the
// envelope, the sweep and the filters have settled, so the seam is silent.
#include "tools/tunec/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tunec {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTableSize = 4096;
constexpr double kDecayCurve = 5.0;  // steepness of the exponential decay shape

[[noreturn]] void fail(const InstrumentSpec& spec, const std::string& what) {
    throw std::invalid_argument("instrument " + std::to_string(spec.number) + ": " + what);
}

// One cycle of a wave, built from its harmonics up to `harmonics` so that
// nothing folds back above half the sample rate. Peak normalised to 1.
std::vector<double> make_wave_table(Wave wave, double pulse, int harmonics) {
    std::vector<double> table(kTableSize, 0.0);
    for (int k = 1; k <= harmonics; ++k) {
        double amplitude = 0;
        double phase_shift = 0;  // in cycles of the harmonic
        switch (wave) {
            case Wave::kSine:
                amplitude = k == 1 ? 1.0 : 0.0;
                break;
            case Wave::kSaw:
                amplitude = (k % 2 ? 1.0 : -1.0) / k;
                break;
            case Wave::kTriangle:
                amplitude = k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (double(k) * k) : 0.0;
                break;
            case Wave::kSquare:
                // A pulse of duty d: cosine harmonics weighted by sin(pi k d) / k.
                amplitude = std::sin(kPi * k * pulse) / k;
                phase_shift = 0.25 - k * pulse / 2;
                break;
            case Wave::kNoise:
                break;
        }
        if (amplitude == 0) continue;
        for (int i = 0; i < kTableSize; ++i)
            table[i] += amplitude * std::sin(2 * kPi * (double(k) * i / kTableSize + phase_shift));
    }
    double peak = 0;
    for (double v : table) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (double& v : table) v /= peak;
    return table;
}

double table_at(const std::vector<double>& table, double phase) {
    double position = phase * kTableSize;
    int index = static_cast<int>(position);
    double frac = position - index;
    return table[index % kTableSize] * (1 - frac) + table[(index + 1) % kTableSize] * frac;
}

// Deterministic white noise, so a tune compiles to the same bytes every time.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// A second-order filter (the usual audio-cookbook low-pass and high-pass).
class Biquad {
public:
    void set(bool high_pass, double cutoff, double q, double rate) {
        double w = 2 * kPi * std::min(cutoff, 0.45 * rate) / rate;
        double alpha = std::sin(w) / (2 * q);
        double c = std::cos(w);
        double a0 = 1 + alpha;
        double b1 = high_pass ? -(1 + c) : 1 - c;
        double b0 = high_pass ? (1 + c) / 2 : (1 - c) / 2;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b0 / a0;
        a1_ = -2 * c / a0;
        a2_ = (1 - alpha) / a0;
    }
    double run(double x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack rises linearly; decay falls along an exponential curve that lands
// exactly on the sustain level (or on silence) at its end.
double envelope_at(const InstrumentSpec& spec, double t) {
    if (t < spec.attack) return t / spec.attack;
    double x = spec.decay > 0 ? (t - spec.attack) / spec.decay : 1.0;
    if (x >= 1) return spec.sustain;
    double shape = (std::exp(-kDecayCurve * x) - std::exp(-kDecayCurve)) / (1 - std::exp(-kDecayCurve));
    return spec.sustain + (1 - spec.sustain) * shape;
}

void check_spec(const InstrumentSpec& spec) {
    if (spec.number < 1 || spec.number > dsmf::kMaxInstruments) fail(spec, "number must be 1..100");
    if (spec.pulse < 0.05 || spec.pulse > 0.95) fail(spec, "pulse must be 0.05..0.95");
    if (spec.attack < 0 || spec.decay < 0) fail(spec, "attack and decay must not be negative");
    if (spec.sustain < 0 || spec.sustain > 1) fail(spec, "sustain must be 0..1");
    if (spec.sustain == 0 && spec.attack + spec.decay <= 0) fail(spec, "a sound without sustain needs attack or decay");
    if (spec.volume < 0 || spec.volume > 64) fail(spec, "volume must be 0..64");
    if (spec.period < 8 || spec.period > 1024) fail(spec, "period must be 8..1024");
    if (spec.sweep_time <= 0) fail(spec, "sweep time must be above 0");
    if (spec.sustain > 0 && spec.rate != 0) fail(spec, "a sustained sound takes its rate from its period; drop 'rate'");
}

}  // namespace

dsmf::Instrument render_instrument(const InstrumentSpec& spec) {
    check_spec(spec);
    const bool loops = spec.sustain > 0;
    const int rate = spec.rate ? spec.rate : static_cast<int>(std::lround(kMiddleC * spec.period));
    if (rate < 2000 || rate > 65535) fail(spec, "base rate " + std::to_string(rate) + " Hz is outside 2000..65535");
    // A sustained tone has exactly `period` samples per cycle, so that a loop
    // of whole cycles is a whole number of samples.
    const double freq = loops ? double(rate) / spec.period : spec.freq;

    // Cycles of the main oscillator in one loop. The detuned twin makes one
    // cycle more (or fewer) in the same span, which sets its detune; the sub
    // oscillator needs an even count; noise wants a loop long enough not to
    // sound like a pitch of its own.
    int cycles = 1;
    double detune_ratio = std::pow(2.0, spec.detune_cents / 1200);
    if (spec.detune_cents != 0) {
        cycles = std::max(2, static_cast<int>(std::lround(1 / std::abs(detune_ratio - 1))));
    }
    if (loops && (spec.noise > 0 || spec.wave == Wave::kNoise))
        cycles = std::max(cycles, static_cast<int>(std::ceil(0.25 * freq)));
    if (spec.sub > 0 && cycles % 2) ++cycles;
    if (loops && spec.detune_cents != 0) detune_ratio = double(cycles + (spec.detune_cents > 0 ? 1 : -1)) / cycles;

    const bool filtered = spec.lowpass > 0 || spec.highpass > 0;
    const double shaped_time = spec.attack + spec.decay;
    size_t loop_start = 0, loop_length = 0, total = 0;
    if (loops) {
        double settle =
            std::max(filtered ? 0.03 : 0.0, spec.sweep_semitones != 0 ? 10 * spec.sweep_time - shaped_time : 0.0);
        loop_start = static_cast<size_t>(std::ceil((shaped_time + std::max(settle, 0.0)) * rate));
        loop_length = static_cast<size_t>(cycles) * spec.period;
        total = loop_start + loop_length;
    } else {
        total = static_cast<size_t>(std::ceil(shaped_time * rate));
    }
    if (total > dsmf::kMaxSampleLength)
        fail(spec, "the sample would be " + std::to_string(total) +
                       " bytes; shorten attack/decay or the detune loop (max 65535)");

    const double peak_freq =
        freq * std::max(detune_ratio, 1.0) * std::pow(2.0, std::max(spec.sweep_semitones, 0.0) / 12);
    const int harmonics = std::max(1, static_cast<int>(0.45 * rate / peak_freq));
    const std::vector<double> table = make_wave_table(spec.wave, spec.pulse, harmonics);
    NoiseSource noise(static_cast<uint32_t>(spec.number));
    Biquad low_pass, high_pass;
    if (spec.highpass > 0) high_pass.set(true, spec.highpass, spec.highpass_q, rate);

    std::vector<double> signal(total);
    double phase = 0, twin_phase = 0.3, sub_phase = 0;
    for (size_t i = 0; i < total; ++i) {
        const double t = double(i) / rate;
        double semitones = 0;
        if (spec.sweep_semitones != 0 && t < 10 * spec.sweep_time)
            semitones = spec.sweep_semitones * std::exp(-t / spec.sweep_time);
        const double step = freq * std::pow(2.0, semitones / 12) / rate;

        double x = 0;
        if (spec.wave == Wave::kNoise) {
            x = noise.next();
        } else {
            x = table_at(table, phase);
            if (spec.detune_cents != 0) x = 0.5 * (x + table_at(table, twin_phase));
        }
        x += spec.sub * std::sin(2 * kPi * sub_phase);
        if (spec.noise > 0) {
            double level = spec.noise;
            if (spec.noise_decay > 0) level *= std::exp(-t / spec.noise_decay);
            x += level * noise.next();
        }
        phase = std::fmod(phase + step, 1.0);
        twin_phase = std::fmod(twin_phase + step * detune_ratio, 1.0);
        sub_phase = std::fmod(sub_phase + step / 2, 1.0);

        if (spec.lowpass > 0) {
            double cutoff = spec.lowpass;
            if (spec.lowpass_end > 0 && shaped_time > 0)
                cutoff *= std::pow(spec.lowpass_end / spec.lowpass, std::min(t / shaped_time, 1.0));
            low_pass.set(false, cutoff, spec.lowpass_q, rate);
            x = low_pass.run(x);
        }
        if (spec.highpass > 0) x = high_pass.run(x);
        signal[i] = x * envelope_at(spec, t);
    }

    double peak = 0;
    for (double v : signal) peak = std::max(peak, std::abs(v));
    if (peak <= 0) fail(spec, "renders to silence");

    dsmf::Instrument out;
    out.name = spec.name.substr(0, 27);
    std::string stem;
    for (char c : spec.name)
        if (std::isalnum(static_cast<unsigned char>(c)) && stem.size() < 8)
            stem.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    out.file_name = (stem.empty() ? "sound" : stem) + ".smp";
    out.volume = static_cast<uint8_t>(spec.volume);
    out.base_rate = static_cast<uint16_t>(rate);
    out.loops = loops;
    out.loop_start = static_cast<uint32_t>(loop_start);
    out.loop_end = static_cast<uint32_t>(loop_start + loop_length);
    out.storage = spec.storage;
    out.samples.resize(total);
    for (size_t i = 0; i < total; ++i)
        out.samples[i] = static_cast<int8_t>(std::clamp<long>(std::lround(signal[i] * 126 / peak), -127, 127));
    return out;
}

}  // namespace tunec
