// The sound kit's operations over libopenmpt and the machine's sound output.
// The kit keeps its state for the whole run, as a driver in memory would.
#include "soundkit/sound_kit.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "audio/audio_output.h"
#include "soundkit/card_memory.h"
#include "soundkit/card_renderer.h"
#include "soundkit/module_image.h"
#include "soundkit/sound_cards.h"

namespace {
// The kit renders ahead until the output holds this much music, so a late
// poll never leaves a gap: polls may come in batches up to 600 ms apart
// while a program waits for a key, and the device takes up to 186 ms at a
// time. Rendering ahead delays nothing one hears: a stop drops what is
// queued and the volume applies as the device takes the sound.
constexpr std::size_t target_queued_frames = AudioOutput::rate * 900 / 1000;
constexpr std::size_t render_chunk_frames = 512;

using sound_card::gravis_ultrasound;

// The driver when it is initialised; every operation but kit_init does
// nothing otherwise.
KitDriver* open_kit(KitDriver& kit) { return kit.initialised ? &kit : nullptr; }
const KitDriver* open_kit(const KitDriver& kit) { return kit.initialised ? &kit : nullptr; }

// Back to the state of a kit never initialised; the poll count runs on.
void reset(KitDriver& kit) {
    const std::uint64_t polls = kit.polls;
    kit = KitDriver{};
    kit.polls = polls;
}

// The foreground operations keep the timer interrupt out while they work.
class InterruptsOff {
public:
    explicit InterruptsOff(Console* con) : con_(con), was_(con && interrupts_enabled(*con)) {
        if (con_) disable_interrupts(*con_);
    }
    ~InterruptsOff() {
        if (con_ && was_) enable_interrupts(*con_);
    }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    Console* con_;
    bool was_;
};

// The Ultrasound mixes all its active voices in turn, so its rate falls as
// voices are added: 44.1 kHz with up to 14 voices, 19.3 kHz with 32.
int ultrasound_rate(int voices) { return int(1000000.0 / (1.619695497 * std::clamp(voices, 14, 32))); }

CardCharacter character_of(int type, int configured_rate) {
    int top = sound_card::rate_limited(std::uint8_t(type)) ? sound_card::slow_card_rate_limit : 44100;
    int rate = std::clamp(configured_rate, 8000, top);
    switch (type) {
        case sound_card::sound_blaster:
        case sound_card::sound_blaster_2:
            return {rate, 1, 8, false};
        case sound_card::sound_blaster_pro:
            return {rate, 2, 8, false};
        case sound_card::sound_blaster_16:
            return {rate, 2, 16, false};
        case gravis_ultrasound:
            return {ultrasound_rate(14), 2, 16, true};
        default:
            return {0, 0, 0, false};
    }
}

void convert_to_signed(InstrumentHeader& h) {
    std::uint8_t* p = h.samples;
    const std::uint32_t n = h.length();
    if (h.flags() & instrument_delta) {
        std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < n; ++i) p[i] = sum = std::uint8_t(sum + p[i]);
    }
    if (!(h.flags() & instrument_signed))
        for (std::uint32_t i = 0; i < n; ++i) p[i] ^= 0x80;
}
}  // namespace

bool kit_init(KitDriver& kit, Console& con, const SoundCardConfig& config) {
    InterruptsOff off(&con);
    if (kit.initialised) return false;
    const int type = config.card_type > gravis_ultrasound ? int(sound_card::none) : int(config.card_type);
    AudioOutput* out = con.audio;
    if (type != sound_card::none && (!out || !sound_card::answers_at(config) || !out->usable())) return false;
    reset(kit);
    kit.type = type;
    kit.card = character_of(type, config.rate);
    if (type == gravis_ultrasound) kit.card_memory = std::make_unique<CardMemory>(gus_card_memory_bytes);
    kit.initialised = true;
    kit.console = &con;
    kit.output = type != sound_card::none ? out : nullptr;
    if (kit.output) {
        kit.output->drop_music();
        kit.output->set_music_volume(kit.volume);
    }
    return true;
}

void kit_done(KitDriver& driver) {
    KitDriver* kit = open_kit(driver);
    if (!kit) return;
    InterruptsOff off(kit->console);
    if (kit->output) kit->output->drop_music();
    reset(*kit);
}

std::uint16_t kit_sample_storage(const KitDriver& driver) {
    const KitDriver* kit = open_kit(driver);
    if (!kit) return 0;
    return kit->type >= sound_card::sound_blaster && kit->type <= sound_card::sound_blaster_16 ? 1 : 2;
}

bool kit_upload_sample(KitDriver& driver, InstrumentHeader* h) {
    KitDriver* kit = open_kit(driver);
    if (!kit || !h) return false;
    InterruptsOff off(kit->console);
    if (!h->samples) return true;
    convert_to_signed(*h);
    if (kit->type != gravis_ultrasound) return true;
    std::uint32_t ref = kit->card_memory->allocate(h->length());
    if (ref == 0) return false;
    std::copy(h->samples, h->samples + h->length(), kit->card_memory->at(ref));
    h->card_ref = ref;
    return true;
}

void kit_free_sample(KitDriver& driver, InstrumentHeader* h) {
    KitDriver* kit = open_kit(driver);
    if (!kit || !h || kit->type != gravis_ultrasound || h->card_ref == 0) return;
    InterruptsOff off(kit->console);
    kit->card_memory->release(h->card_ref);
    h->card_ref = 0;
}

void kit_open_voices(KitDriver& driver, std::uint16_t voices, std::uint8_t amplification) {
    KitDriver* kit = open_kit(driver);
    if (!kit) return;
    InterruptsOff off(kit->console);
    kit->voices = voices;
    kit->amplification = amplification;
    if (kit->type == gravis_ultrasound) kit->card.rate = ultrasound_rate(voices);
}

bool kit_play_module(KitDriver& driver, const MusicModule* module) {
    KitDriver* kit = open_kit(driver);
    if (!kit || kit->playing || !module) return false;
    InterruptsOff off(kit->console);
    if (kit->type != sound_card::none) {
        auto samples = [kit](const InstrumentHeader& h) -> const std::uint8_t* {
            if (kit->type == gravis_ultrasound) return h.card_ref ? kit->card_memory->at(h.card_ref) : nullptr;
            return h.samples;
        };
        try {
            kit->renderer = std::make_unique<CardRenderer>(module_image(*module, kit->amplification, samples),
                                                           kit->card, AudioOutput::rate);
        } catch (const std::exception&) {
            return false;  // the player refused the module: nothing plays
        }
        if (kit->output) kit->output->drop_music();
    }
    kit->playing = true;
    return true;
}

void kit_stop_module(KitDriver& driver) {
    KitDriver* kit = open_kit(driver);
    if (!kit) return;
    InterruptsOff off(kit->console);
    kit->playing = false;
    kit->renderer.reset();
    if (kit->output) kit->output->drop_music();
}

void kit_set_music_volume(KitDriver& driver, std::uint8_t volume) {
    KitDriver* kit = open_kit(driver);
    if (!kit) return;
    InterruptsOff off(kit->console);
    kit->volume = volume;
    if (kit->output) kit->output->set_music_volume(volume);
}

void kit_poll(KitDriver& driver) {
    KitDriver* kit = open_kit(driver);
    if (!kit) return;
    ++kit->polls;
    AudioOutput* out = kit->output;
    if (!kit->playing || !kit->renderer || !out) return;
    StereoFrame frames[render_chunk_frames];
    for (std::size_t queued = out->music_queued(); queued < target_queued_frames;) {
        std::size_t n = std::min(render_chunk_frames, target_queued_frames - queued);
        kit->renderer->render(frames, n);
        std::size_t taken = out->queue_music(frames, n);
        if (taken < n) break;
        queued += taken;
    }
}
