/*
 * Turns UTF-8 article texts into code page 437 lines ended by CR LF. The library list is read
 * first and yields one entry per article; each entry's own file then fills in its lines, and
 * marker and lines are finally joined into one byte string. Markers and text lines pass through
 * the same conversion, which refuses characters that cannot be drawn. Errors travel as exceptions:
 * the conversion names the column or byte, and the two readers put the path and line number in
 * front.
 */
#include "tools/articles/article_sources.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "tools/picc/source_text.h"

namespace {

// Bytes the renderer or the loader act on instead of drawing: the bell,
// backspace, tab, LF, VT, form feed, CR, the end-of-file mark and ESC. The
// glyphs that share their codes (•, ◘, ○, ◙, ♂, ♀, ♪, →, ←) cannot be drawn.
bool acts_as_control(std::uint8_t b) { return (b >= 7 && b <= 13) || b == 26 || b == 27; }

// Pads to at least four digits, and the buffer has room for the longest code point, U+10FFFF.
std::string hex_code_point(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    return buffer;
}

std::string read_whole_file(const std::string& path) {
    // Binary mode keeps a CR in the text on every platform, so that read_article_source can report
    // it.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string convert_source_line(const std::string& utf8) {
    Utf8Line decoded = decode_utf8(utf8);
    if (!decoded.valid) throw std::runtime_error("byte " + std::to_string(decoded.bad_offset + 1) + " is not UTF-8");
    const std::vector<char32_t>& cps = decoded.code_points;
    std::string out;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // Columns count characters, not bytes: in a line of two accented letters the second is
        // column 2, though it starts at byte 3.
        std::string column = "column " + std::to_string(i + 1) + ": ";
        if (cps[i] == U'\\') {
            // A backslash at the end of the line gets 0 as its successor and so falls through to
            // the error. The escape \e is the one way to get code 27 into the output, because this
            // branch does not pass the control test below.
            char32_t next = i + 1 < cps.size() ? cps[i + 1] : 0;
            if (next == U'e')
                out += '\x1b';
            else if (next == U'\\')
                out += '\\';
            else
                throw std::runtime_error(column + "a backslash must be \\e (ESC) or \\\\ (backslash)");
            // Skips the second character of the escape; the loop itself steps over the backslash.
            ++i;
            continue;
        }
        std::optional<std::uint8_t> code = source_code_of(cps[i]);
        if (!code) throw std::runtime_error(column + hex_code_point(cps[i]) + " is not in code page 437");
        // The test is made on the converted code, so it also catches a printable Unicode glyph
        // that maps to one of the control codes.
        if (acts_as_control(*code))
            throw std::runtime_error(column + hex_code_point(cps[i]) + " is code " + std::to_string(*code) +
                                     ", which the renderer acts on instead of drawing");
        out += char(*code);
    }
    return out;
}

std::vector<ArticleSource> read_library_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<ArticleSource> articles;
    std::string line;
    // Blank lines and comments are counted too, which keeps the numbers in the messages equal to
    // those in an editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ArticleSource a;
        std::string rest;
        // Exactly three fields: a fourth one that can be read is an error. Fields end at white
        // space, so neither the marker nor the file name can contain a space.
        if (!(fields >> a.marker_utf8 >> a.line_count >> a.file_name) || (fields >> rest))
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected: marker line-count file");
        if (a.line_count < 1 || a.line_count > 204)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": a line count is 1 to 204");
        try {
            a.marker = convert_source_line(a.marker_utf8);
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": marker, " + e.what());
        }
        articles.push_back(std::move(a));
    }
    return articles;
}

void read_article_source(ArticleSource& article, const std::string& sources_dir) {
    std::string path = (std::filesystem::path(sources_dir) / article.file_name).string();
    // Old lines are dropped first, so an entry may be read again. A file that does not exist is no
    // error here: the entry is marked as not present and has no lines.
    article.lines.clear();
    article.present = std::filesystem::exists(path);
    if (!article.present) return;
    std::string text = read_whole_file(path);
    // An empty file is present but has no lines. Without this return the loop below would add one
    // empty line.
    if (text.empty()) return;
    // The last newline ends a line and does not begin another: "a" and "a\n" both give one line,
    // "a\n\n" gives two. A file holding a single newline gives one empty line.
    if (text.back() == '\n') text.pop_back();
    std::size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        try {
            if (line.find('\r') != std::string::npos) throw std::runtime_error("CR in the line (line ends are LF)");
            article.lines.push_back(convert_source_line(line));
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
        start = end + 1;
        if (end == text.size()) break;
    }
}

// The marker and each line get their own CR LF. An article without lines comes out as the marker
// line alone.
std::string article_bytes(const ArticleSource& article) {
    std::string out = article.marker + "\r\n";
    for (const std::string& line : article.lines) out += line + "\r\n";
    return out;
}
