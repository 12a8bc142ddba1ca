#include "zine/shell/settings.h"

#include "console/checked_file.h"
#include "zine/reader/font_bank.h"
#include "zine/zine_state.h"

void read_settings() {
    ZineState& z = zine();
    CheckedFile f = checked_open(settings_file_name, DosOpenMode::read_write);
    z.run_count = std::uint8_t(checked_read_byte(f) + 1);
    checked_seek(f, 0);
    checked_write_byte(f, z.run_count);
    z.fading_flag = checked_read_byte(f);
    z.current_font = checked_read_byte(f);
    checked_close(f);
}

void write_settings() {
    const ZineState& z = zine();
    CheckedFile f = checked_open(settings_file_name, DosOpenMode::read_write);
    checked_seek(f, 1);
    checked_write_byte(f, std::uint8_t(z.fading_flag & 0xFF));
    checked_write_byte(f, std::uint8_t(z.current_font & 0xFF));
    checked_close(f);
}
