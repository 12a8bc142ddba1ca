/*
 * Renders the fonts into one in-memory RGB canvas and writes that canvas as a PNG. The public
 * function builds a block of text rows once, the glyph table followed by the caller's samples, and
 * repeats it down the image for each font. A cell is painted in a flat colour first and its lit
 * dots are laid over it. Enlargement happens only while the file is being written, so drawing
 * coordinates are unscaled dots.
 */
#include "tools/fontbank/preview.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kColumns = 80;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kScale = 2;

using TextRow = std::vector<std::uint8_t>;  // character codes, at most 80

// Pixels lie row by row, three bytes each, without padding. rgb must already hold width * height *
// 3 bytes when a method is called, since they only overwrite existing bytes.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    void fill_cell(int col, int row, const std::uint8_t colour[3]) {
        for (int y = 0; y < kCellHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x) set(col * kCellWidth + x, row * kCellHeight + y, colour);
    }
    void set(int x, int y, const std::uint8_t colour[3]) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = colour[0];
        p[1] = colour[1];
        p[2] = colour[2];
    }
};

const std::uint8_t kBackground[3] = {0, 0, 170};
const std::uint8_t kForeground[3] = {170, 170, 170};
const std::uint8_t kRule[3] = {85, 85, 85};

// Sets only the lit dots, so the cell's background has to be filled beforehand. font holds
// kGlyphHeight bytes per code and builtin holds 16, hence the two different strides.
void draw_glyph(Canvas& canvas, int col, int row, int code, const FontGlyphs& font, const std::uint8_t* builtin) {
    for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t bits = y < kGlyphHeight ? font[code * kGlyphHeight + y] : builtin[code * 16 + y];
        for (int x = 0; x < kCellWidth; ++x) {
            // x = 0 tests 0x80 and x = 7 tests 0x01. Column 8 has no bit of its own; reusing bit 0
            // for the line-drawing codes lets horizontal strokes reach the next cell.
            bool lit = x < 8 ? (bits & (0x80 >> x)) != 0 : (code >= 0xC0 && code <= 0xDF && (bits & 1));
            if (lit) canvas.set(col * kCellWidth + x, row * kCellHeight + y, kForeground);
        }
    }
}

std::vector<TextRow> glyph_table_rows() {
    // 32 glyphs a row with a space between, so each glyph stands alone.
    std::vector<TextRow> rows;
    for (int first = 0; first < 256; first += 32) {
        TextRow row;
        for (int code = first; code < first + 32; ++code) {
            row.push_back(static_cast<std::uint8_t>(code));
            row.push_back(' ');
        }
        rows.push_back(row);
    }
    return rows;
}

void save_png(const std::string& path, const Canvas& canvas) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so a
    // failure in the writing calls below also ends in this cleanup branch.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot encode " + path);
    }
    png_init_io(png, file);
    int out_width = canvas.width * kScale;
    png_set_IHDR(png, info, out_width, canvas.height * kScale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(out_width) * 3);
    // Integer division repeats each source pixel: output columns 0 and 1 both read canvas column
    // 0, and likewise for rows.
    for (int y = 0; y < canvas.height * kScale; ++y) {
        for (int x = 0; x < out_width; ++x)
            for (int c = 0; c < 3; ++c)
                line[static_cast<std::size_t>(x) * 3 + c] =
                    canvas.rgb[(static_cast<std::size_t>(y / kScale) * canvas.width + x / kScale) * 3 + c];
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at this point, so a full disk can first show up as a
    // failed close.
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void write_preview_png(const std::string& path, const std::vector<FontGlyphs>& fonts, const std::uint8_t* builtin_8x16,
                       const std::vector<std::string>& sample_lines) {
    std::vector<TextRow> block = glyph_table_rows();
    block.push_back({});
    for (const std::string& line : sample_lines) block.emplace_back(line.begin(), line.end());
    block.push_back({});  // one empty row between fonts

    // With two sample lines the block has 8 + 1 + 2 + 1 = 12 rows, so the second font starts at
    // screen row 12 and two fonts need 2 * 12 * 16 = 384 dots of height.
    int rows_per_font = static_cast<int>(block.size());
    Canvas canvas;
    canvas.width = kColumns * kCellWidth;
    canvas.height = rows_per_font * static_cast<int>(fonts.size()) * kCellHeight;
    canvas.rgb.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 3, 0);

    for (std::size_t f = 0; f < fonts.size(); ++f) {
        for (int r = 0; r < rows_per_font; ++r) {
            int screen_row = static_cast<int>(f) * rows_per_font + r;
            bool separator = r == rows_per_font - 1;
            for (int col = 0; col < kColumns; ++col) {
                canvas.fill_cell(col, screen_row, separator ? kRule : kBackground);
                const TextRow& text = block[r];
                // Short rows leave plain background to their right, and text past column 80 is cut
                // off.
                if (!separator && col < static_cast<int>(text.size()))
                    draw_glyph(canvas, col, screen_row, text[col], fonts[f], builtin_8x16);
            }
        }
    }
    save_png(path, canvas);
}
