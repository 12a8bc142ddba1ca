// Listening to modules without ears: play them through libopenmpt and
// measure what comes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> read_binary_file(const std::string& path);

struct RenderStats {
    double seconds = 0;
    double peak = 0;                 // largest absolute sample, 1.0 = full scale
    double rms = 0;                  // over the whole render
    std::vector<double> window_rms;  // one value per second
};

// Renders the whole song once (44.1 kHz stereo, libopenmpt's defaults).
RenderStats render_song(const std::vector<uint8_t>& module);

// Pitch of the left channel between `from` and `to` seconds, counted from
// rising zero crossings. Meant for a single sustained tone.
double measure_pitch(const std::vector<uint8_t>& module, double from, double to);

// Everything libopenmpt logged while loading, plus its "warnings" metadata.
std::string openmpt_load_messages(const std::vector<uint8_t>& module);
