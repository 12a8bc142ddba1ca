// The record goes to a file of its own beside "SOUND.CFG" and only a
// complete one, written through to the disk, is renamed over the old file:
// a full disk, a failed write half-way or a power cut leaves the old
// configuration or the new one. A "SOUND.CFG" that may not be written
// (read-only) is never replaced, even though a rename could. The temporary
// file is made new, never opened: whatever stands under its name (a stale
// file, or a link planted to have the record written elsewhere) is removed
// first, and a name taken again in between fails the save.
#include "setup/save_config.h"

#include "console/dos_services.h"

namespace {
bool may_replace_config(Console& con) {
    DosResult probe = dos_open(con, sound_config_file_name, DosOpenMode::write);
    if (probe.ok()) {
        dos_close(con, int(probe.value));
        return true;
    }
    return probe.error == dos_error::file_not_found;
}

bool write_temp_file(Console& con, const std::uint8_t (&bytes)[sound_config_bytes]) {
    dos_remove(con, sound_config_temp_name);
    DosResult created = dos_create_new(con, sound_config_temp_name);
    if (!created.ok()) return false;
    int handle = int(created.value);
    DosResult written = dos_write(con, handle, bytes, sound_config_bytes);
    bool complete = written.ok() && written.value == std::uint32_t(sound_config_bytes);
    bool committed = complete && dos_commit(con, handle).ok();
    DosResult closed = dos_close(con, handle);
    return committed && closed.ok();
}
}  // namespace

bool save_sound_config(Console& con, const SoundCardConfig& config) {
    if (!may_replace_config(con)) return false;
    std::uint8_t bytes[sound_config_bytes];
    encode_sound_config(config, bytes);
    if (write_temp_file(con, bytes) && dos_rename(con, sound_config_temp_name, sound_config_file_name)) return true;
    dos_remove(con, sound_config_temp_name);
    return false;
}
