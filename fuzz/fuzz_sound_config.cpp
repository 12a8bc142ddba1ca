// "SOUND.CFG" as the magazine reads it at every music start, and the sound
// kit started with whatever the record says: any card type, port, IRQ, DMA
// channel and rate, without validation.
//
// Beyond "no crash": a file of eight bytes or more is never "missing" and
// its first eight bytes are the record; a shorter one is missing; the kit
// either starts or refuses and can always be closed again.
#include <cstdint>
#include <cstring>

#include "audio/audio_output.h"
#include "fuzz/fuzz_support.h"
#include "soundkit/sound_kit.h"
#include "zine/music/sound_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzWorld& w = fuzz_world();
    Machine& m = w.machine;
    KitDriver& kit = w.zine.music.kit;
    static MachineTimeOutput output;
    m.audio = &output;
    w.con.audio = &output;
    if (size > 64) return -1;
    write_input_file(sound_config_file_name, data, size);

    SoundCardConfig config;
    bool missing = !read_sound_config(w.con, config);
    fuzz_check(m.files.open_count() == 0, "the file is closed again");
    fuzz_check(missing == (size < std::size_t(sound_config_bytes)), "only a short file is missing");
    if (missing) return 0;
    std::uint8_t record[sound_config_bytes];
    encode_sound_config(config, record);
    fuzz_check(std::memcmp(record, data, sizeof record) == 0, "the record is the file's first eight bytes");

    if (kit_init(kit, w.con, config)) {
        fuzz_check(kit.initialised, "a started kit says so");
        kit_open_voices(kit, 16, 0);
        kit_set_music_volume(kit, config.reserved);
        kit_poll(kit);
        kit_done(kit);
    }
    fuzz_check(!kit.initialised, "the kit closes");
    return 0;
}
