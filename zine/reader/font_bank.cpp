#include "zine/reader/font_bank.h"

#include <array>

#include "console/checked_file.h"
#include "console/console.h"
#include "zine/zine_state.h"

std::uint32_t font_offset(std::uint16_t font) {
    static const std::uint32_t offsets[] = {0, 3584, 7312, 11040, 14768, 18496};
    return font < 6 ? offsets[font] : 0;
}

void load_font() {
    const std::uint16_t current_font = zine().current_font;
    if (current_font == builtin_font_number) return;
    // Glyphs past the end of a short file stay blank.
    std::array<std::uint8_t, 4096> buffer{};
    CheckedFile f = checked_open(font_bank_file_name, DosOpenMode::read);
    checked_seek(f, font_offset(current_font));
    checked_read(f, buffer.data(), std::uint32_t(buffer.size()));
    checked_close(f);
    load_user_font(buffer.data(), 14, 256, 0);
}

void select_font(std::uint16_t font) {
    zine().current_font = font;
    if (font == builtin_font_number)
        set_video_mode(3);
    else
        load_font();
}
