/*
 * Turns a module into output sound on demand: render() pulls card frames one at a time, and when
 * the block runs out the library mixes the next 512, which are then cut to the card's bits and
 * channels. The phase, the last two card frames and the place in the block outlive each call, so
 * successive calls continue the same sound.
 */
#include "soundkit/card_renderer.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>

namespace {
// The library's messages about the image go nowhere: the image is ours.
class NullStream : public std::ostream {
public:
    NullStream() : std::ostream(nullptr) {}
};

constexpr std::size_t block_frames = 512;

// Clearing the low byte rounds downwards: 0x1234 becomes 0x1200, and -1 becomes -256.
std::int16_t to_card_bits(std::int16_t s, int bits) { return bits == 8 ? std::int16_t(s & ~0xFF) : s; }
}  // namespace

// `log` must stay declared before `module`: members are built in that order, and the module's
// constructor is handed the log.
struct CardRenderer::Player {
    NullStream log;
    openmpt::module module;
    Player(const std::vector<std::uint8_t>& image)
        : module(image.data(), image.size(), log, {{"dither", "0"}, {"play.at_end", "continue"}}) {}
};

CardRenderer::CardRenderer(const std::vector<std::uint8_t>& image, const CardCharacter& card, int output_rate)
    : player_(std::make_unique<Player>(image)), card_(card), step_(double(card.rate) / output_rate) {
    // Repeats without end; only dropping the renderer stops the song.
    player_->module.set_repeat_count(-1);
    // A filter length of 1 takes the nearest sample point, 2 blends linearly.
    player_->module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, card.interpolation ? 2 : 1);
    rendered_.resize(block_frames * 2);
}

// Defined here because unique_ptr can delete Player only where its type is complete.
CardRenderer::~CardRenderer() = default;

void CardRenderer::fill_card_frames() {
    auto& m = player_->module;
    std::size_t got;
    card_frames_.resize(block_frames);
    if (card_.channels == 1) {
        got = m.read(card_.rate, block_frames, rendered_.data());
        for (std::size_t i = 0; i < got; ++i) {
            std::int16_t s = to_card_bits(rendered_[i], card_.bits);
            card_frames_[i] = {s, s};
        }
    } else {
        got = m.read_interleaved_stereo(card_.rate, block_frames, rendered_.data());
        for (std::size_t i = 0; i < got; ++i)
            card_frames_[i] = {to_card_bits(rendered_[2 * i], card_.bits),
                               to_card_bits(rendered_[2 * i + 1], card_.bits)};
    }
    // A song with nothing to play renders nothing: the card then plays silence.
    std::fill(card_frames_.begin() + std::ptrdiff_t(got), card_frames_.end(), StereoFrame{});
    card_pos_ = 0;
}

StereoFrame CardRenderer::next_card_frame() {
    // The block starts out empty, so the first call fills it too.
    if (card_pos_ >= card_frames_.size()) fill_card_frames();
    return card_frames_[card_pos_++];
}

void CardRenderer::render(StereoFrame* out, std::size_t n) {
    if (step_ == 1.0) {
        for (std::size_t i = 0; i < n; ++i) out[i] = next_card_frame();
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // phase_ starts at 1, so the first output frame fetches a card frame. At 22050 Hz into
        // 44100 the step is 0.5, and each card frame serves two output frames; a step above 1 may
        // fetch several.
        while (phase_ >= 1.0) {
            previous_ = current_;
            current_ = next_card_frame();
            phase_ -= 1.0;
        }
        // From 100 to 200 at phase 0.5 gives 150. The difference is taken as int, since two 16-bit
        // extremes lie further apart than 16 bits hold.
        auto between = [&](int a, int b) { return std::int16_t(a + int((b - a) * phase_)); };
        out[i] = {between(previous_.left, current_.left), between(previous_.right, current_.right)};
        phase_ += step_;
    }
}
