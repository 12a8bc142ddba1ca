// The renderer on real ANSI art of the 1990s (a corpus beside the project,
// with a MANIFEST.tsv of the page heights an independent model computed and of
// how an open ANSI-to-PNG tool, ansilove, compares). Each file is loaded as an
// article with a line count of 204; the page must stay inside the text page,
// reach the manifest's height, and for the files the manifest marks as drawn
// alike, hold the same cells as ansilove's picture. ansilove's font differs
// from ours, so its glyphs and colours are first learnt from a calibration
// file it draws, and the comparison is cell by cell in its own font.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <sstream>

#include "tests/reader/reader_fixture.h"
#include "zine/reader/article_library.h"

namespace {

namespace fs = std::filesystem;

struct ManifestEntry {
    std::string file;
    int rows = 0;
    std::string reference;  // same, same-to-204, differs
};

std::vector<ManifestEntry> read_manifest(const fs::path& dir) {
    std::vector<ManifestEntry> entries;
    std::ifstream in(dir / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
        if (fields.size() < 12) continue;
        entries.push_back({fields[0], std::stoi(fields[10]), fields[11]});
    }
    return entries;
}

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &rgb[std::size_t((y * width + x) * 3)];
        return std::uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

bool read_png(const fs::path& path, Picture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr) != 0;
}

// ansilove's picture of `ans` in `png`. Its pictures are kept in the build
// tree by the file's bytes and ansilove's own size and time, so a rerun of
// the suite draws only what changed: drawing the whole corpus is most of
// this test's cost.
bool ansilove_draw(const fs::path& ans, const fs::path& png) {
    std::uint64_t key = 1469598103934665603ull;  // FNV-1a over the bytes, then ansilove's identity
    auto mix = [&key](std::uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) key = (key ^ (v & 0xFF)) * 1099511628211ull;
    };
    std::ifstream in(ans, std::ios::binary);
    for (char c; in.get(c);) mix(std::uint8_t(c));
    std::error_code ec;
    mix(fs::file_size(ANSILOVE, ec));
    mix(std::uint64_t(fs::last_write_time(ANSILOVE, ec).time_since_epoch().count()));
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(key));
    const fs::path kept = fs::path(ANSILOVE_CACHE_DIR) / name;
    if (!fs::exists(kept)) {
        fs::create_directories(ANSILOVE_CACHE_DIR, ec);
        const fs::path drawing = png.string() + ".drawing.png";
        const std::string command =
            std::string(ANSILOVE) + " -q -b 9 -o '" + drawing.string() + "' '" + ans.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        fs::rename(drawing, png, ec);
        if (ec) return false;
        fs::copy_file(png, kept.string() + ".part", fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(kept.string() + ".part", kept, ec);  // whole or not at all
        return true;
    }
    return fs::copy_file(kept, png, fs::copy_options::overwrite_existing, ec) && !ec;
}

constexpr int cell_w = 9, cell_h = 16;

// ansilove's glyph shapes (9 x 16, one bit a pixel) and its 16 colours, in
// the adapter's numbering.
struct AnsiloveFont {
    std::array<std::array<std::uint16_t, cell_h>, 256> glyphs{};
    std::array<bool, 256> known{};
    std::array<std::uint32_t, 16> colours{};
};

bool learn_ansilove_font(const fs::path& work, AnsiloveFont& font) {
    std::vector<int> codes;
    for (int c = 0; c < 256; ++c)
        if (c != 9 && c != 10 && c != 13 && c != 26 && c != 27) codes.push_back(c);  // bytes it acts on
    std::string cal;
    for (std::size_t i = 0; i < codes.size(); i += 16) {
        cal += "\x1b[0;37m";
        for (std::size_t j = i; j < i + 16 && j < codes.size(); ++j) cal += char(codes[j]);
        cal += "\r\n";
    }
    for (int x = 0; x < 8; ++x) cal += "\x1b[0;3" + std::to_string(x) + "m\xDB";
    for (int x = 0; x < 8; ++x) cal += "\x1b[1;3" + std::to_string(x) + "m\xDB";
    cal += "\x1b[0m\r\n";
    std::ofstream(work / "cal.ans", std::ios::binary) << cal;
    Picture pic;
    if (!ansilove_draw(work / "cal.ans", work / "cal.png") || !read_png(work / "cal.png", pic)) return false;

    const int palette_row = int((codes.size() + 15) / 16);
    static const int ansi_to_adapter[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 16; ++i)
        font.colours[std::size_t(ansi_to_adapter[i % 8] + (i / 8) * 8)] =
            pic.at(i * cell_w + 4, palette_row * cell_h + 8);
    const std::uint32_t grey = font.colours[7];
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int x0 = int(i % 16) * cell_w, y0 = int(i / 16) * cell_h;
        auto& g = font.glyphs[std::size_t(codes[i])];
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < cell_w; ++x)
                if (pic.at(x0 + x, y0 + y) == grey) g[std::size_t(y)] |= std::uint16_t(1 << x);
        font.known[std::size_t(codes[i])] = true;
    }
    return true;
}

class AnsiCorpusTest : public ReaderTest {
protected:
    static fs::path corpus() { return ANSI_CORPUS_DIR; }

    // Loads a corpus file as an article after a marker line.
    void load_file(const std::string& name) {
        reader.ansi = AnsiRenderer{};
        ansi_init(reader.ansi, con);
        m.text.fill_blank(0x07);
        for (std::size_t i = 204 * 160; i < m.text.bytes.size(); i += 2)
            m.text.bytes[i] = '.', m.text.bytes[i + 1] = 0x01;
        write_file(article_library_file_name,
                   "\xFE"
                   "ART\xFE\r\n" +
                       read_bytes(corpus() / name));
        load_article(con, reader.ansi,
                     {"\xFE"
                      "ART\xFE",
                      204});
    }

    // Cells of rows 1..rows that differ from ansilove's picture; `blinking`
    // counts those among them with the blink bit set.
    int differing_cells(const Picture& pic, const AnsiloveFont& font, int rows, std::string& first, int& blinking) {
        int count = 0;
        blinking = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= 80; ++c) {
                std::uint8_t ch = char_at(c, r), a = attr_at(c, r);
                std::uint32_t fg = font.colours[a & 0x0F], bg = font.colours[(a >> 4) & 0x07];
                bool same = font.known[ch];
                for (int y = 0; same && y < cell_h; ++y)
                    for (int x = 0; same && x < cell_w; ++x) {
                        bool on = font.glyphs[ch][std::size_t(y)] >> x & 1;
                        same = pic.at((c - 1) * cell_w + x, (r - 1) * cell_h + y) == (on ? fg : bg);
                    }
                if (same) continue;
                blinking += a >> 7;
                if (count++ == 0) {
                    char buffer[96];
                    std::snprintf(buffer, sizeof buffer, "row %d column %d (ours: code %d attribute %02X)", r, c, ch,
                                  a);
                    first = buffer;
                }
            }
        return count;
    }

    // Cells of rows from..to that show more than a blank on black.
    int visible_cells(int from, int to) const {
        int n = 0;
        for (int r = from; r <= to; ++r)
            for (int c = 1; c <= 80; ++c) {
                std::uint8_t ch = char_at(c, r);
                n += (ch != 0 && ch != ' ' && ch != 255) || (attr_at(c, r) & 0x70);
            }
        return n;
    }

    ScratchDir dir;
};

TEST_F(AnsiCorpusTest, EveryFileStaysInThePageAndReachesTheManifestHeight) {
    if (!fs::exists(corpus() / "MANIFEST.tsv")) GTEST_SKIP() << "no ANSI corpus at " << corpus();
    std::vector<ManifestEntry> entries = read_manifest(corpus());
    ASSERT_FALSE(entries.empty());
    for (const ManifestEntry& e : entries) {
        load_file(e.file);
        EXPECT_TRUE(tail_untouched()) << e.file;
        EXPECT_EQ(reader.ansi.highest_row, e.rows) << e.file;
    }
}

TEST_F(AnsiCorpusTest, DrawsTheSameCellsAsAnsilove) {
    if (!fs::exists(corpus() / "MANIFEST.tsv")) GTEST_SKIP() << "no ANSI corpus at " << corpus();
    if (!fs::exists(ANSILOVE)) GTEST_SKIP() << "ansilove is not installed";
    AnsiloveFont font;
    ASSERT_TRUE(learn_ansilove_font(dir.path(), font));
    ASSERT_EQ(font.glyphs[' '], (std::array<std::uint16_t, cell_h>{}));
    ASSERT_NE(font.glyphs['A'], (std::array<std::uint16_t, cell_h>{}));

    // ansilove's pictures are drawn side by side first: one after another
    // they make this the longest test of the suite.
    const std::vector<ManifestEntry> entries = read_manifest(corpus());
    std::vector<std::future<bool>> drawn;
    for (std::size_t i = 0; i < entries.size(); ++i)
        drawn.push_back(std::async(std::launch::async, [&, i] {
            return ansilove_draw(corpus() / entries[i].file,
                                 fs::path(dir.path()) / ("art-" + std::to_string(i) + ".png"));
        }));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ManifestEntry& e = entries[i];
        load_file(e.file);
        // ansilove draws the whole file; only the page that we drew counts.
        // On row 204 the loader stops after the row's first token by design.
        int rows = e.reference == "same-to-204" ? 203 : reader.ansi.highest_row;
        Picture pic;
        fs::path png = fs::path(dir.path()) / ("art-" + std::to_string(i) + ".png");
        ASSERT_TRUE(drawn[i].get() && read_png(png, pic)) << e.file;
        rows = std::min(rows, pic.height / cell_h);
        std::string first;
        int blinking = 0;
        int differing = differing_cells(pic, font, rows, first, blinking);
        std::cout << "  " << e.file << ": " << e.reference << ", " << rows << " of " << reader.ansi.highest_row
                  << " rows compared (" << visible_cells(rows + 1, reader.ansi.highest_row) << " cells drawn below), "
                  << differing << " cells differ";
        if (differing) std::cout << " (" << blinking << " blinking), first at " << first;
        std::cout << "\n";
        if (e.reference != "differs") {
            EXPECT_EQ(differing, 0) << e.file << ", first at " << first;
        }
    }
}

}  // namespace
