/*
 * Finds a font's place in the bank file, reads it and hands it to the character generator; the
 * file is opened anew for each load.
 */
#include "zine/reader/font_bank.h"

#include <array>

#include "console/checked_file.h"
#include "zine/reader/font_bank_layout.h"

std::uint32_t font_offset(std::uint16_t font) {
    return font < font_bank_layout::font_count ? font_bank_layout::offsets[font] : 0;
}

void load_font(Console& con, const ReaderState& reader) {
    if (reader.current_font == builtin_font_number) return;
    // Glyphs past the end of a short file stay blank.
    std::array<std::uint8_t, 4096> buffer{};
    CheckedFile f = checked_open(con, font_bank_file_name, DosOpenMode::read);
    checked_seek(con, f, font_offset(reader.current_font));
    // Asks for 4096 bytes although a font takes 256 * 14 = 3584; the surplus belongs to no glyph
    // of this font.
    checked_read(con, f, buffer.data(), std::uint32_t(buffer.size()));
    checked_close(con, f);
    load_user_font(con, buffer.data(), font_bank_layout::glyph_height, font_bank_layout::glyph_count, 0);
}

void select_font(Console& con, ReaderState& reader, std::uint16_t font) {
    reader.current_font = font;
    // A mode set brings the adapter's own font back, so nothing is loaded.
    if (font == builtin_font_number)
        set_video_mode(con, 3);
    else
        load_font(con, reader);
}
