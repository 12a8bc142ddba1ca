#pragma once
// One card playing one module: the player library mixes at the card's rate
// with the card's interpolation, the result takes the card's shape (8-bit
// output, mono or stereo) and is brought to the output's 44.1 kHz stereo by
// linear interpolation, as the card's analogue stage would smooth it.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_ring.h"

struct CardCharacter {
    int rate = 44100;           // the rate the card mixes at
    int channels = 2;           // 1 mono, 2 stereo
    int bits = 16;              // 8 or 16
    bool interpolation = true;  // linear between sample points, or none
};

class CardRenderer {
public:
    // Throws std::exception when the library refuses the image.
    CardRenderer(const std::vector<std::uint8_t>& image, const CardCharacter& card, int output_rate);
    ~CardRenderer();

    // n frames at the output rate.
    void render(StereoFrame* out, std::size_t n);

private:
    StereoFrame next_card_frame();
    void fill_card_frames();

    struct Player;
    std::unique_ptr<Player> player_;
    CardCharacter card_;
    double step_;       // card frames per output frame
    double phase_ = 1;  // position between `previous_` and `current_`
    StereoFrame previous_, current_;
    std::vector<std::int16_t> rendered_;
    std::vector<StereoFrame> card_frames_;
    std::size_t card_pos_ = 0;
};
