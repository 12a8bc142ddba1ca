#include "zine/music/sound_config.h"

#include "pc/machine.h"

bool read_sound_config(SoundCardConfig& config) {
    DosResult opened = pc().files.open(sound_config_file_name, DosOpenMode::read);
    if (!opened.ok()) return true;
    int handle = int(opened.value);
    std::uint8_t bytes[sound_config_bytes] = {};
    DosResult r = pc().files.read(handle, bytes, sound_config_bytes);
    pc().files.close(handle);
    if (!r.ok() || r.value < std::uint32_t(sound_config_bytes)) return true;
    config = decode_sound_config(bytes);
    return false;
}
