/*
 * Reads the fixed-size sound card record from disk and decodes it; `config` stays untouched on
 * failure.
 */
#include "zine/music/sound_config.h"

#include "console/dos_services.h"

bool read_sound_config(Console& con, SoundCardConfig& config) {
    DosResult opened = dos_open(con, sound_config_file_name, DosOpenMode::read);
    if (!opened.ok()) return false;
    int handle = int(opened.value);
    std::uint8_t bytes[sound_config_bytes] = {};
    DosResult r = dos_read(con, handle, bytes, sound_config_bytes);
    // Closed before the result is judged, so a failed or short read leaves no handle open.
    dos_close(con, handle);
    if (!r.ok() || r.value < std::uint32_t(sound_config_bytes)) return false;
    config = decode_sound_config(bytes);
    return true;
}
