// Small PNG pictures made in memory (and written to a temporary folder) for
// the image tests of the render services; shared by tests/render and
// tests/render_x11.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wf::test {

inline uint32_t Rgba(int r, int g, int b, int a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// `pixels` in the layout of `format` (PNG_FORMAT_RGBA: one uint32 per pixel).
inline std::string EncodePng(int width, int height, const void* pixels, uint32_t format = PNG_FORMAT_RGBA) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

inline std::string EncodePng(int width, int height, const std::vector<uint32_t>& rgba) {
    return EncodePng(width, height, rgba.data(), PNG_FORMAT_RGBA);
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A picture of w x h cells, each cell filled with the colour given for it.
inline std::vector<uint32_t> CellPicture(int cellW, int cellH, int across, int down,
                                         const std::vector<uint32_t>& colours) {
    std::vector<uint32_t> px(size_t(cellW * across) * size_t(cellH * down));
    for (int y = 0; y < cellH * down; ++y)
        for (int x = 0; x < cellW * across; ++x)
            px[size_t(y) * size_t(cellW * across) + size_t(x)] = colours[size_t((y / cellH) * across + x / cellW)];
    return px;
}

}  // namespace wf::test
