/*
 * Writes a picture as an 8-bit RGB PNG through libpng, one converted row at a time. The path
 * overload opens the file and hands it to the other, which closes it on success and failure alike.
 */
#include "video/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool write_png(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    return f && write_png(f, pixels, width, height);
}

bool write_png(FILE* f, const std::uint32_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in the calls below also
    // ends in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* p = pixels + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            // PNG wants bytes in red, green, blue order: 0x00123456 becomes 12, 34, 56 in hex.
            row[std::size_t(x) * 3 + 0] = png_byte(p[x] >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(p[x] >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(p[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show only here.
    return std::fclose(f) == 0;
}
