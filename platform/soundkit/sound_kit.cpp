// The sound kit's operations over libopenmpt and the machine's sound output.
// The kit keeps its state for the whole run, as a driver in memory would.
#include "soundkit/sound_kit.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "audio/audio_output.h"
#include "pc/machine.h"
#include "soundkit/card_memory.h"
#include "soundkit/card_renderer.h"
#include "soundkit/kit_driver.h"
#include "soundkit/module_image.h"
#include "soundkit/sound_kit_state.h"

namespace {
// The kit renders ahead until the output holds this much music, so a late
// poll never leaves a gap: polls may come in batches up to 600 ms apart
// while a program waits for a key, and the device takes up to 186 ms at a
// time. Rendering ahead delays nothing one hears: a stop drops what is
// queued and the volume applies as the device takes the sound.
constexpr std::size_t target_queued_frames = AudioOutput::rate * 900 / 1000;
constexpr std::size_t render_chunk_frames = 512;

enum CardType {
    silent = 0,
    sound_blaster = 1,
    sound_blaster_2 = 2,
    sound_blaster_pro = 3,
    sound_blaster_16 = 4,
    ultrasound = 5
};

KitDriver* attached = nullptr;

// The attached driver when it is initialised; every operation but kit_init
// does nothing otherwise.
KitDriver* open_kit() { return attached && attached->initialised ? attached : nullptr; }

// Back to the state of a kit never initialised; the poll count runs on.
void reset(KitDriver& kit) {
    const std::uint64_t polls = kit.polls;
    kit = KitDriver{};
    kit.polls = polls;
}

// The foreground operations keep the timer interrupt out while they work.
class InterruptsOff {
public:
    InterruptsOff() : was_(machine_attached() && pc().interrupts_enabled) {
        if (machine_attached()) pc().interrupts_enabled = false;
    }
    ~InterruptsOff() {
        if (machine_attached()) pc().interrupts_enabled = was_;
    }

private:
    bool was_;
};

// The card answers at the settings its jumpers offer (the ones setup lists).
bool card_answers(const SoundCardConfig& c) {
    bool port = c.port >= 0x210 && c.port <= 0x280 && (c.port & 0x0F) == 0;
    bool irq = c.irq == 2 || c.irq == 3 || c.irq == 5 || c.irq == 7 || c.irq == 10 || c.irq == 11 || c.irq == 12 ||
               c.irq == 15;
    bool dma = c.dma == 0 || c.dma == 1 || c.dma == 3;
    return port && irq && dma;
}

// The Ultrasound mixes all its active voices in turn, so its rate falls as
// voices are added: 44.1 kHz with up to 14 voices, 19.3 kHz with 32.
int ultrasound_rate(int voices) { return int(1000000.0 / (1.619695497 * std::clamp(voices, 14, 32))); }

CardCharacter character_of(int type, int configured_rate) {
    // The original Sound Blaster and the Pro (in stereo) stop at 22.05 kHz.
    int top = type == sound_blaster || type == sound_blaster_pro ? 22050 : 44100;
    int rate = std::clamp(configured_rate, 8000, top);
    switch (type) {
        case sound_blaster:
        case sound_blaster_2:
            return {rate, 1, 8, false};
        case sound_blaster_pro:
            return {rate, 2, 8, false};
        case sound_blaster_16:
            return {rate, 2, 16, false};
        case ultrasound:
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

void kit_attach(KitDriver* driver) { attached = driver; }

bool kit_init(const SoundCardConfig& config) {
    InterruptsOff off;
    if (!attached || attached->initialised) return false;
    const int type = config.card_type > ultrasound ? int(silent) : int(config.card_type);
    if (type != silent && (!audio_output() || !card_answers(config) || !audio_output()->usable())) return false;
    KitDriver& kit = *attached;
    reset(kit);
    kit.type = type;
    kit.card = character_of(type, config.rate);
    if (type == ultrasound) kit.card_memory = std::make_unique<CardMemory>(gus_card_memory_bytes);
    kit.initialised = true;
    if (AudioOutput* out = audio_output(); out && type != silent) {
        out->drop_music();
        out->set_music_volume(kit.volume);
    }
    return true;
}

void kit_done() {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit) return;
    if (AudioOutput* out = audio_output(); out && kit->type != silent) out->drop_music();
    reset(*kit);
}

std::uint16_t kit_sample_storage() {
    const KitDriver* kit = open_kit();
    if (!kit) return 0;
    return kit->type >= sound_blaster && kit->type <= sound_blaster_16 ? 1 : 2;
}

bool kit_upload_sample(InstrumentHeader* h) {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit || !h) return false;
    if (!h->samples) return true;
    convert_to_signed(*h);
    if (kit->type != ultrasound) return true;
    std::uint32_t ref = kit->card_memory->allocate(h->length());
    if (ref == 0) return false;
    std::copy(h->samples, h->samples + h->length(), kit->card_memory->at(ref));
    h->card_ref = ref;
    return true;
}

void kit_free_sample(InstrumentHeader* h) {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit || !h || kit->type != ultrasound || h->card_ref == 0) return;
    kit->card_memory->release(h->card_ref);
    h->card_ref = 0;
}

void kit_open_voices(std::uint16_t voices, std::uint8_t amplification) {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit) return;
    kit->voices = voices;
    kit->amplification = amplification;
    if (kit->type == ultrasound) kit->card.rate = ultrasound_rate(voices);
}

bool kit_play_module(const MusicModule* module) {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit || kit->playing || !module) return false;
    if (kit->type != silent) {
        auto samples = [kit](const InstrumentHeader& h) -> const std::uint8_t* {
            if (kit->type == ultrasound) return h.card_ref ? kit->card_memory->at(h.card_ref) : nullptr;
            return h.samples;
        };
        try {
            kit->renderer = std::make_unique<CardRenderer>(module_image(*module, kit->amplification, samples),
                                                           kit->card, AudioOutput::rate);
        } catch (const std::exception&) {
            return false;  // the player refused the module: nothing plays
        }
        if (AudioOutput* out = audio_output()) out->drop_music();
    }
    kit->playing = true;
    return true;
}

void kit_stop_module() {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit) return;
    kit->playing = false;
    kit->renderer.reset();
    if (AudioOutput* out = audio_output(); out && kit->type != silent) out->drop_music();
}

void kit_set_music_volume(std::uint8_t volume) {
    InterruptsOff off;
    KitDriver* kit = open_kit();
    if (!kit) return;
    kit->volume = volume;
    if (AudioOutput* out = audio_output(); out && kit->type != silent) out->set_music_volume(volume);
}

void kit_poll() {
    KitDriver* kit = open_kit();
    if (!kit) return;
    ++kit->polls;
    AudioOutput* out = audio_output();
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

KitState kit_state() {
    static const KitDriver closed;
    const KitDriver& kit = attached ? *attached : closed;
    KitState s;
    s.initialised = kit.initialised;
    s.playing = kit.playing;
    s.card_type = kit.type;
    s.card_rate = kit.card.rate;
    s.channels = kit.card.channels;
    s.bits = kit.card.bits;
    s.interpolation = kit.card.interpolation;
    s.volume = kit.volume;
    s.voices = kit.voices;
    s.amplification = kit.amplification;
    s.card_memory_used = kit.card_memory ? kit.card_memory->used() : 0;
    s.polls = kit.polls;
    return s;
}
