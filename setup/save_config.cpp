// The record goes to a file of its own beside "SOUND.CFG" and only a
// complete one is renamed over the old file: a full disk or a failed write
// half-way leaves the old configuration intact. A "SOUND.CFG" that may not
// be written (read-only) is never replaced, even though a rename could.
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
    DosResult created = files.create(sound_config_temp_name);
    if (!created.ok()) return false;
    int handle = int(created.value);
    DosResult written = files.write(handle, bytes, sound_config_bytes);
    bool complete = written.ok() && written.value == std::uint32_t(sound_config_bytes);
    DosResult closed = files.close(handle);
    return complete && closed.ok();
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
