/*
 * Recognises the parts of a tune cell by their shape and writes what they say into a dsmf::Cell.
 * The shapes are tried in a fixed order and the first match wins, with parse_note deciding the
 * note case. A part changes just the fields it stands for, so parts applied to one cell one after
 * another add up, and a later one overrides an earlier one of its kind.
 */
#include "tools/tunec/cell_syntax.h"

#include <cctype>
#include <stdexcept>

namespace tunec {
namespace {

bool is_hex(const std::string& text) {
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

bool is_decimal(const std::string& text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

}  // namespace

std::optional<int> parse_note(const std::string& text) {
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() != 3) return std::nullopt;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G' || (text[1] != '-' && text[1] != '#') ||
        !std::isdigit(static_cast<unsigned char>(text[2])))
        return std::nullopt;
    if (text[1] == '#' && (letter == 'E' || letter == 'B')) return std::nullopt;
    int octave = text[2] - '0';
    if (octave > 8) return std::nullopt;
    // The final 1 keeps number 0 free, which a cell uses for having no note. A#3 gives 3 * 12 + 9
    // + 1 + 1 = 47.
    return octave * 12 + kSemitone[letter - 'A'] + (text[1] == '#' ? 1 : 0) + 1;
}

bool apply_cell_part(const std::string& part, dsmf::Cell& cell) {
    if (part == "---" || part == ".." || part == "...") return true;
    if (part == "===") {
        cell.note = 0;
        cell.volume = 0;
        return true;
    }
    if (auto note = parse_note(part)) {
        cell.note = static_cast<uint8_t>(*note);
        return true;
    }
    if (part.size() == 2 && is_decimal(part)) {
        int number = std::stoi(part);
        if (number == 0) throw std::invalid_argument("instrument numbers start at 01");
        cell.instrument = static_cast<uint8_t>(number);
        return true;
    }
    if (part.size() == 3 && (part[0] == 'v' || part[0] == 'V') && is_hex(part.substr(1))) {
        int volume = std::stoi(part.substr(1), nullptr, 16);
        if (volume > 0x40) throw std::invalid_argument("volume " + part + " is above v40");
        cell.volume = volume;
        return true;
    }
    // This can come last because a note needs '-' or '#' in the middle and 'v' is no hex digit.
    // C40 is therefore effect 12 with parameter 64, not a note.
    if (part.size() == 3 && is_hex(part)) {
        cell.has_effect = true;
        cell.effect = static_cast<uint8_t>(std::stoi(part.substr(0, 1), nullptr, 16));
        cell.param = static_cast<uint8_t>(std::stoi(part.substr(1), nullptr, 16));
        return true;
    }
    return false;
}

}  // namespace tunec
