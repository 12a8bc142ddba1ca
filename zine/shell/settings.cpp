#include "zine/shell/settings.h"

#include "console/checked_file.h"
#include "zine/reader/font_bank.h"
#include "zine/shell/issue_state.h"

void read_settings() {
    CheckedFile f = checked_open(settings_file_name, DosOpenMode::read_write);
    run_count = std::uint8_t(checked_read_byte(f) + 1);
    checked_seek(f, 0);
    checked_write_byte(f, run_count);
    fading_flag = checked_read_byte(f);
    current_font = checked_read_byte(f);
    checked_close(f);
}

void write_settings() {
    CheckedFile f = checked_open(settings_file_name, DosOpenMode::read_write);
    checked_seek(f, 1);
    checked_write_byte(f, std::uint8_t(fading_flag & 0xFF));
    checked_write_byte(f, std::uint8_t(current_font & 0xFF));
    checked_close(f);
}
