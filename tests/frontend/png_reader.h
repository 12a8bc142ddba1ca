#pragma once
// Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB pixels, for comparing
// pictures the programs wrote with the scan-out.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

inline bool read_png(const std::string& path, PngPicture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> buffer(std::size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) out.pixels[i] = buffer[i] & 0x00FFFFFF;  // little-endian BGRA
    return true;
}
