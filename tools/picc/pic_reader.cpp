/*
 * Parses the text of a picture source into a grid of character codes and a matching grid of colour
 * attributes, collecting error messages instead of stopping at the first. A Reader first sorts the
 * lines into header, character rows and colour rows, handling header lines at once and storing the
 * others with their line numbers. Only after the last line does it size the grids and decode the
 * stored rows into them, by which time the colour keys are known. The stored rows are views into
 * the source text, so that text must stay alive until finish returns.
 */
#include "tools/picc/pic_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "tools/picc/source_text.h"
#include "video/utf8.h"

namespace {

enum class Section { header, characters, colours };

// Empty lines are kept, because a line's index plus 1 becomes its number in messages. A newline at
// the very end adds no extra line: "a\\nb\\n" gives two lines. The results are views into the
// argument, not copies.
std::vector<std::string_view> split_lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark some editors add
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::optional<int> colour_number(std::string name) {
    static const std::map<std::string, int> names = {
        {"black", 0},      {"blue", 1},      {"green", 2},         {"cyan", 3},      {"red", 4},
        {"magenta", 5},    {"brown", 6},     {"lightgrey", 7},     {"lightgray", 7}, {"grey", 7},
        {"gray", 7},       {"darkgrey", 8},  {"darkgray", 8},      {"lightblue", 9}, {"lightgreen", 10},
        {"lightcyan", 11}, {"lightred", 12}, {"lightmagenta", 13}, {"yellow", 14},   {"white", 15},
    };
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto found = names.find(name);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

// Requiring exactly four characters limits the value to 0..255, so it fits an attribute byte: 0x3B
// gives 3 * 16 + 11 = 59. An empty result is no error yet, as read_key_line then tries the word as
// a colour name.
std::optional<int> hex_attribute(const std::string& word) {
    if (word.size() != 4 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return std::nullopt;
    int value = 0;
    for (char c : word.substr(2)) {
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

std::string describe(char32_t code_point) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code_point));
    return "'" + utf8_encode(code_point) + "' (" + hex + ")";
}

// Serves for one source only: the rows and keys pile up in its members, and finish moves the
// result out at the end. read_picture therefore makes a new Reader for each call.
class Reader {
public:
    explicit Reader(std::string_view source_name) { result_.picture.source = std::string(source_name); }

    PictureRead finish(std::string_view text) {
        const auto lines = split_lines(text);
        Section section = Section::header;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int line_number = static_cast<int>(i) + 1;
            const std::string_view line = lines[i];
            // Sections only move forward. Inside [characters] every line up to [colours] is a
            // picture row, so an empty line or one starting with '#' is drawn, not skipped. After
            // [colours] no marker is recognised any more.
            switch (section) {
                case Section::header:
                    if (trim(line) == "[characters]")
                        section = Section::characters;
                    else
                        read_header_line(line_number, line);
                    break;
                case Section::characters:
                    if (trim(line) == "[colours]")
                        section = Section::colours;
                    else
                        char_rows_.push_back({line_number, line});
                    break;
                case Section::colours:
                    colour_rows_.push_back({line_number, line});
                    break;
            }
        }
        // Editors like to leave empty lines at the end of a file; they are no colour rows.
        while (!colour_rows_.empty() && trim(colour_rows_.back().text).empty()) colour_rows_.pop_back();

        Picture& picture = result_.picture;
        // An empty source has no lines, so the minimum of 1 keeps the line number in messages
        // valid.
        const int last_line = std::max(1, static_cast<int>(lines.size()));
        if (picture.name.empty()) error(1, "no 'picture NAME' line in the header");
        if (section == Section::header)
            error(last_line, "no [characters] section");
        else if (section == Section::characters)
            error(last_line, "no [colours] section");
        else if (char_rows_.size() != colour_rows_.size())
            error(colour_rows_.empty() ? last_line : colour_rows_.back().number,
                  "the character layer has " + std::to_string(char_rows_.size()) + " rows but the colour layer has " +
                      std::to_string(colour_rows_.size()));

        // The character layer alone sets the height. The grids must be sized and filled before
        // rows are read, since those write straight into cells; the fill also supplies the blanks
        // to the right of a short character row and light grey on black where no colours could be
        // read.
        picture.rows = static_cast<int>(char_rows_.size());
        picture.chars.assign(static_cast<std::size_t>(picture.rows) * picture_columns, ' ');
        picture.attrs.assign(picture.chars.size(), 0x07);
        // Rows are decoded even after earlier errors, so one run reports as many problems as it
        // can. Both line lists get one entry per row whatever happens, with 0 standing for a
        // missing colour row; surplus colour rows are not decoded.
        for (int row = 1; row <= picture.rows; ++row) {
            read_char_row(row, char_rows_[row - 1]);
            picture.char_lines.push_back(char_rows_[row - 1].number);
            const bool has_colours = row <= static_cast<int>(colour_rows_.size());
            if (has_colours) read_colour_row(row, colour_rows_[row - 1]);
            picture.colour_lines.push_back(has_colours ? colour_rows_[row - 1].number : 0);
        }
        // A member is not moved automatically on return, so without std::move the whole picture
        // would be copied.
        return std::move(result_);
    }

private:
    struct SourceRow {
        int number;
        std::string_view text;
    };

    void error(int line_number, const std::string& message) {
        result_.errors.push_back(result_.picture.source + ":" + std::to_string(line_number) + ": " + message);
    }

    void read_header_line(int line_number, std::string_view line) {
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') return;
        const auto parts = words(content);
        if (parts[0] == "picture") {
            if (parts.size() != 2) return error(line_number, "write 'picture NAME'");
            // The first name stays in force when a second one is reported.
            if (!result_.picture.name.empty()) return error(line_number, "the picture is named twice");
            result_.picture.name = parts[1];
        } else if (parts[0] == "key") {
            read_key_line(line_number, parts);
        } else {
            error(line_number, "unknown header line; expected 'picture', 'key', a '#' comment or [characters]");
        }
    }

    // key K 0xNN [note]  or  key K FOREGROUND [on BACKGROUND] [note]
    void read_key_line(int line_number, const std::vector<std::string>& parts) {
        if (parts.size() < 3)
            return error(line_number, "write 'key K COLOUR', e.g. 'key c cyan on black' or 'key c 0x03'");
        // One byte between '!' and '~' is accepted. Blank is refused, which is what lets
        // read_colour_row treat a blank as a forgotten key.
        if (parts[1].size() != 1 || parts[1][0] <= ' ' || parts[1][0] > '~')
            return error(line_number, "a colour key is one visible ASCII character, not '" + parts[1] + "'");
        const char key = parts[1][0];
        if (keys_.count(key)) return error(line_number, std::string("colour key '") + key + "' is defined twice");
        int attribute = 0;
        // The hexadecimal form is tried first and may set all eight bits. With names, the
        // foreground takes the low four bits and the background is shifted above them: "white on
        // blue" gives 15 | 1 << 4 = 0x1F. A background above 7 would reach the top bit and is
        // rejected.
        if (auto hex = hex_attribute(parts[2])) {
            attribute = *hex;
        } else if (auto foreground = colour_number(parts[2])) {
            attribute = *foreground;
            if (parts.size() >= 5 && parts[3] == "on") {
                auto background = colour_number(parts[4]);
                if (!background || *background > 7)
                    return error(line_number, "background '" + parts[4] + "' is not one of the eight dark colours");
                attribute |= *background << 4;
            }
        } else {
            return error(line_number, "'" + parts[2] + "' is neither an attribute like 0x1F nor a colour name");
        }
        // Reached only when the whole line was valid, so a faulty definition leaves its key
        // undefined and colour rows using it are reported as well.
        keys_[key] = static_cast<std::uint8_t>(attribute);
    }

    void read_char_row(int row, const SourceRow& source) {
        const Utf8Line decoded = decode_utf8(source.text);
        if (!decoded.valid)
            return error(source.number, "not valid UTF-8 at byte " + std::to_string(decoded.bad_offset + 1));
        // Cells are counted in code points, not bytes: '─' takes three bytes in UTF-8 but fills
        // one cell. A row that is too long is reported and none of it is stored.
        const int cells = static_cast<int>(decoded.code_points.size());
        if (cells > picture_columns)
            return error(source.number, "row " + std::to_string(row) + " is " + std::to_string(cells) +
                                            " cells long; a row has at most 80");
        for (int column = 1; column <= cells; ++column) {
            const char32_t code_point = decoded.code_points[column - 1];
            // A tab or an unknown character leaves its cell blank and the loop goes on, so each
            // bad cell in the row gets its own message with its column.
            if (code_point == '\t') {
                error(source.number, "column " + std::to_string(column) + ": a tab; draw blanks instead");
                continue;
            }
            const auto code = source_code_of(code_point);
            if (!code) {
                error(source.number, "column " + std::to_string(column) + ": " + describe(code_point) +
                                         " is not a code page 437 character");
                continue;
            }
            result_.picture.char_at(row, column) = *code;
        }
    }

    void read_colour_row(int row, const SourceRow& source) {
        const Utf8Line decoded = decode_utf8(source.text);
        if (!decoded.valid)
            return error(source.number, "not valid UTF-8 at byte " + std::to_string(decoded.bad_offset + 1));
        const auto& keys = decoded.code_points;
        if (keys.empty()) return error(source.number, "empty colour row; give at least one key");
        if (static_cast<int>(keys.size()) > picture_columns)
            return error(source.number, "colour row " + std::to_string(row) + " is " + std::to_string(keys.size()) +
                                            " cells long; a row has at most 80");
        // This start value is never stored, because the row has at least one key and column 1
        // either replaces it or ends the row. With keys "aab", columns 1 and 2 take a, and columns
        // 3 to 80 take b.
        std::uint8_t attribute = 0x07;
        for (int column = 1; column <= picture_columns; ++column) {
            // A short row carries its last key on to column 80.
            if (column <= static_cast<int>(keys.size())) {
                const char32_t key = keys[column - 1];
                // The range test must come before the cast: cutting U+0161 down to a char would
                // turn it into 'a' and could match the wrong key.
                auto found = key < 0x80 ? keys_.find(static_cast<char>(key)) : keys_.end();
                if (found == keys_.end()) {
                    error(source.number, "column " + std::to_string(column) + ": " +
                                             (key == ' ' ? std::string("a blank; every cell needs a colour key")
                                                         : "colour key " + describe(key) + " is not defined"));
                    // Unlike character rows, a colour row stops at its first bad key; the cells
                    // from there on keep the 0x07 they were filled with.
                    return;
                }
                attribute = found->second;
            }
            result_.picture.attr_at(row, column) = attribute;
        }
    }

    PictureRead result_;
    // Filled from the header alone, so a key's place among the header lines does not matter to the
    // colour rows.
    std::map<char, std::uint8_t> keys_;
    std::vector<SourceRow> char_rows_;
    std::vector<SourceRow> colour_rows_;
};

}  // namespace

PictureRead read_picture(std::string_view source_name, std::string_view text) {
    return Reader(source_name).finish(text);
}

PictureRead read_picture_file(const std::string& path) {
    // Binary mode hands the bytes over unchanged on every platform; split_lines removes the
    // carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PictureRead failed;
        failed.picture.source = path;
        failed.errors.push_back(path + ": cannot be read");
        return failed;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the end of this statement, so the views the Reader keeps
    // into it stay valid throughout the parse.
    return read_picture(path, text.str());
}
