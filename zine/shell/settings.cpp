/*
 * Carries three settings bytes between the file and the magazine's state, relying on the file
 * position moving on with each byte.
 */
#include "zine/shell/settings.h"

#include "console/checked_file.h"

void read_settings(Console& con, ZineState& z) {
    CheckedFile f = checked_open(con, settings_file_name, DosOpenMode::read_write);
    // A stored 255 wraps to 0.
    z.shell.run_count = std::uint8_t(checked_read_byte(con, f) + 1);
    // The read left the position at 1.
    checked_seek(con, f, 0);
    checked_write_byte(con, f, z.shell.run_count);
    z.shell.fading_flag = checked_read_byte(con, f);
    z.reader.current_font = checked_read_byte(con, f);
    checked_close(con, f);
}

void write_settings(Console& con, const ZineState& z) {
    CheckedFile f = checked_open(con, settings_file_name, DosOpenMode::read_write);
    // Skips the run count, which read_settings has already stored.
    checked_seek(con, f, 1);
    checked_write_byte(con, f, std::uint8_t(z.shell.fading_flag & 0xFF));
    checked_write_byte(con, f, std::uint8_t(z.reader.current_font & 0xFF));
    checked_close(con, f);
}
