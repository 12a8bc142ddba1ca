/*
 * Plays a module held in memory through libopenmpt and reduces the sound to figures a test can
 * compare: length, levels, or a pitch in Hz. Each measurement builds its own player from the
 * bytes, so calls do not affect one another, and a module that libopenmpt cannot load ends in its
 * exception.
 */
#include "tests/tunes/module_probe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

namespace {
constexpr int kRate = 44100;
}

std::vector<uint8_t> read_binary_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RenderStats render_song(const std::vector<uint8_t>& module) {
    std::ostringstream log;
    openmpt::module player(module, log);
    RenderStats stats;
    // Room for 4410 stereo frames, a tenth of a second at kRate.
    std::vector<float> buffer(2 * 4410);
    double total_square = 0, window_square = 0;
    size_t frames = 0, window_frames = 0;
    for (;;) {
        size_t got = player.read_interleaved_stereo(kRate, buffer.size() / 2, buffer.data());
        if (got == 0) break;
        for (size_t i = 0; i < 2 * got; ++i) {
            double v = buffer[i];
            stats.peak = std::max(stats.peak, std::abs(v));
            total_square += v * v;
            window_square += v * v;
        }
        frames += got;
        window_frames += got;
        // A window closes after at least one second of frames. A shorter tail counts in the totals
        // but gets no window of its own.
        if (window_frames >= kRate) {
            stats.window_rms.push_back(std::sqrt(window_square / (2.0 * window_frames)));
            window_square = 0;
            window_frames = 0;
        }
    }
    stats.seconds = double(frames) / kRate;
    stats.rms = frames ? std::sqrt(total_square / (2.0 * frames)) : 0;
    return stats;
}

double measure_pitch(const std::vector<uint8_t>& module, double from, double to) {
    std::ostringstream log;
    openmpt::module player(module, log);
    // Rendering starts at the beginning and runs to `to`; the part before `from` is only skipped
    // in the analysis.
    std::vector<float> left(static_cast<size_t>(to * kRate)), right(left.size());
    size_t got = player.read(kRate, left.size(), left.data(), right.data());
    size_t start = static_cast<size_t>(from * kRate);
    float peak = 0;
    for (size_t i = start; i < got; ++i) peak = std::max(peak, std::abs(left[i]));
    // Hysteresis: a crossing counts only after the wave went well below
    // zero, so ripple from 8-bit steps near zero is not taken for cycles.
    const float arm_level = -0.3f * peak;
    bool armed = false;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = start + 1; i < got; ++i) {
        if (left[i] < arm_level) armed = true;
        if (armed && left[i - 1] < 0 && left[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
            armed = false;
        }
    }
    // Crossings enclose one cycle fewer than their number: 5 of them over 400 frames give 4 *
    // 44100 / 400 = 441 Hz. A single crossing spans nothing, so the result is 0.
    return crossings > 1 ? (crossings - 1) * double(kRate) / double(last - first) : 0;
}

std::string openmpt_load_messages(const std::vector<uint8_t>& module) {
    std::ostringstream log;
    openmpt::module player(module, log);
    return log.str() + player.get_metadata("warnings");
}
