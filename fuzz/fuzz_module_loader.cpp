// The music module as it comes off the disk: the loader reads it chunk by
// chunk, the sound kit converts and uploads each sample (into card memory for
// the Ultrasound), builds the canonical image and hands it to the player,
// which renders a poll's worth of sound. The input's size picks the card, so
// every driver sees every kind of file. The player library is slow to set
// up a module, so one input size in sixty-four is also played; the rest
// stop at the canonical image.
//
// Beyond "no crash": a load leaves nothing taken and no file open, a failure
// names one of the five codes, and the canonical image of a loaded module is
// itself a module the loader accepts with the same instruments and patterns.
#include <cstdint>
#include <vector>

#include "audio/audio_output.h"
#include "fuzz/fuzz_support.h"
#include "soundkit/module_image.h"
#include "soundkit/sound_kit.h"
#include "zine/music/module_loader.h"

namespace {
constexpr const char* module_file = "mq-03.001";
constexpr const char* image_file = "IMAGE.DSM";

int count_filled(const auto& slots) {
    int n = 0;
    for (const auto* p : slots) n += p != nullptr;
    return n;
}

// The Ultrasound's card memory (a megabyte set up at every start) makes it
// some hundred times slower to start than the others, so it gets one input
// size in a thousand; the others take turns.
SoundCardConfig card_for(std::size_t size) {
    SoundCardConfig c;  // port 0x220, IRQ 7, DMA 1: a card that answers
    c.card_type = size % 1024 == 5 ? 5 : std::uint8_t(size % 5);
    c.rate = 22050;
    return c;
}

// The image must load through our own loader (on the silent driver, which
// keeps no card memory) into the same shape.
void check_image_reloads(FuzzWorld& w, const std::vector<std::uint8_t>& image, int instruments, int patterns) {
    MusicState& music = w.zine.music;
    write_input_file(image_file, image.data(), image.size());
    fuzz_check(kit_init(music.kit, w.con, SoundCardConfig{0, 0, 0x220, 7, 1, 22050}), "the silent driver starts");
    MusicModule* again = load_module(w.con, music, image_file, 0);
    fuzz_check(again != nullptr, "the canonical image loads");
    fuzz_check(count_filled(again->instruments) == instruments, "the image keeps every instrument");
    fuzz_check(count_filled(again->patterns) == patterns, "the image keeps every pattern");
    free_module(w.con, music.kit, again);
    kit_done(music.kit);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzWorld& w = fuzz_world();
    Machine& m = w.machine;
    MusicState& music = w.zine.music;
    static MachineTimeOutput output;
    m.audio = &output;
    w.con.audio = &output;
    const std::size_t heap_before = m.heap.used_bytes();

    write_input_file(module_file, data, size);
    fuzz_check(kit_init(music.kit, w.con, card_for(size)), "the kit starts on a card that answers");
    music.last_load_error = 0;
    MusicModule* module = load_module(w.con, music, module_file, 0);
    fuzz_check(m.files.open_count() == 0, "the loader closes its file");
    if (!module) {
        fuzz_check(music.last_load_error >= 1 && music.last_load_error <= 5, "a failed load names its reason");
        fuzz_check(m.heap.used_bytes() == heap_before, "a failed load gives back all it took");
        kit_done(music.kit);
        return 0;
    }

    kit_open_voices(music.kit, module->channel_count(), module->amplification());
    if (size / 8 % 64 == 0) {
        (void)kit_play_module(music.kit, module);  // the player may refuse the image: then nothing plays
        // A poll renders until the output holds its target; most of it is
        // queued here as silence so that each run mixes only a few hundred frames.
        static const std::vector<StereoFrame> silence(3000);
        output.queue_music(silence.data(), silence.size());
        kit_poll(music.kit);
        kit_stop_module(music.kit);
    }

    std::vector<std::uint8_t> image;
    if (kit_sample_storage(music.kit) == 1) {
        // Samples stay in system memory: the image can be rebuilt from them.
        image = module_image(*module, module->amplification(),
                             [](const InstrumentHeader& h) -> const std::uint8_t* { return h.samples; });
    }
    const int instruments = count_filled(module->instruments), patterns = count_filled(module->patterns);
    free_module(w.con, music.kit, module);
    kit_done(music.kit);
    fuzz_check(m.heap.used_bytes() == heap_before, "freeing a module gives back all it took");
    if (!image.empty()) check_image_reloads(w, image, instruments, patterns);
    fuzz_check(m.heap.used_bytes() == heap_before, "the reloaded image gives back all it took");
    return 0;
}
