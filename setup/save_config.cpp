// The record goes to a file of its own beside "SOUND.CFG" and only a
// complete one, written through to the disk, is renamed over the old file:
// a full disk, a failed write half-way or a power cut leaves the old
// configuration or the new one. A "SOUND.CFG" that may not be written
// (read-only) is never replaced, even though a rename could. The temporary
// file is made new, never opened: whatever stands under its name (a stale
// file, or a link planted to have the record written elsewhere) is removed
// first, and a name taken again in between fails the save.
#include "setup/save_config.h"

#include "pc/machine.h"

namespace {
bool may_replace_config() {
    DosFiles& files = pc().files;
    DosResult probe = files.open(sound_config_file_name, DosOpenMode::write);
    if (probe.ok()) {
        files.close(int(probe.value));
        return true;
    }
    return probe.error == dos_error::file_not_found;
}

bool write_temp_file(const std::uint8_t (&bytes)[sound_config_bytes]) {
    DosFiles& files = pc().files;
    files.remove(sound_config_temp_name);
    DosResult created = files.create_new(sound_config_temp_name);
    if (!created.ok()) return false;
    int handle = int(created.value);
    DosResult written = files.write(handle, bytes, sound_config_bytes);
    bool complete = written.ok() && written.value == std::uint32_t(sound_config_bytes);
    bool committed = complete && files.commit(handle).ok();
    DosResult closed = files.close(handle);
    return committed && closed.ok();
}
}  // namespace

bool save_sound_config(const SoundCardConfig& config) {
    if (!may_replace_config()) return false;
    std::uint8_t bytes[sound_config_bytes];
    encode_sound_config(config, bytes);
    DosFiles& files = pc().files;
    if (write_temp_file(bytes) && files.rename(sound_config_temp_name, sound_config_file_name)) return true;
    files.remove(sound_config_temp_name);
    return false;
}
