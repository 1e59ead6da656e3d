/*
 * Implements the picture helpers for the asset builders: 8-bit RGBA images, PNG encoding and
 * decoding through libpng, bounded and unbounded whole-file reads and writes, and a floating-point
 * drawing path. Shapes become coverage masks by testing sample points against an inside function,
 * and masks are combined with Grow, Union, Subtract and Stamp. Paint blends colours through a mask
 * into a premultiplied Canvas. ToImage divides the premultiplied values back out and quantises
 * them into an Image that EncodePng can write.
 */
#include "tools/canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace wf::tools {

Image MakeImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // The size is computed in size_t so that large sides do not overflow int. All-zero bytes make
    // every pixel transparent black.
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return image;
}

uint8_t* PixelAt(Image& image, int x, int y) {
    // The offset is (y*width + x)*4 into the row-major buffer. Nothing is bounds-checked, so
    // callers must keep x and y inside the image.
    return image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
}

const uint8_t* PixelAt(const Image& image, int x, int y) {
    return image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
}

namespace {

// This is libpng's write callback: it appends each block of output to the vector that
// png_set_write_fn registered as the io pointer.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports errors by jumping back here. The structs are then destroyed and an empty
    // vector is returned, so an empty result means failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fixed settings (and no tIME chunk) keep repeated builds byte-identical.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        // Rows go out top to bottom, each one the width*4 bytes that start at pixel (0, y).
        png_write_row(png, const_cast<png_bytep>(PixelAt(image, 0, y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool DecodePng(const std::vector<uint8_t>& bytes, Image& out) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    // The simplified API reads the header first and fills in width and height. Setting format to
    // RGBA afterwards makes finish_read convert any colour type and bit depth into the buffer
    // sized from that header.
    if (!png_image_begin_read_from_memory(&reader, bytes.data(), bytes.size())) return false;
    reader.format = PNG_FORMAT_RGBA;
    Image image = MakeImage(static_cast<int>(reader.width), static_cast<int>(reader.height));
    // A row stride of 0 means rows are packed at their natural width. out is replaced only on
    // success.
    if (!png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&reader);
        return false;
    }
    out = std::move(image);
    return true;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Stopping at end of file is normal, so only a bad stream counts as failure. An empty file
    // succeeds with an empty vector.
    return !in.bad();
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
    // out is cleared up front, so every failure below leaves it empty.
    out.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Read one byte past the limit: a file that grows while it is read is caught too.
    std::vector<uint8_t> bytes(limit + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    // Example with limit 10: a 10-byte file gives got=10 and succeeds. An 11-byte or longer file
    // fills all 11 slots and is refused.
    if (in.bad() || got > limit) return false;
    bytes.resize(got);
    out = std::move(bytes);
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The result comes from the flush, so a write error that appears only when buffered data is
    // pushed out is still reported.
    return static_cast<bool>(out.flush());
}

Canvas MakeCanvas(int width, int height) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    // Every pixel starts as premultiplied (0,0,0,0), fully transparent, unlike Color's default
    // alpha of 1.
    canvas.px.assign(static_cast<size_t>(width) * height, Color{0, 0, 0, 0});
    return canvas;
}

Mask MakeMask(int width, int height) {
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.cover.assign(static_cast<size_t>(width) * height, 0.0f);
    return mask;
}

Mask ShapeMask(int width, int height, const std::function<bool(float, float)>& inside, int samples) {
    Mask mask = MakeMask(width, height);
    const float step = 1.0f / samples;
    // Each pixel is split into samples x samples subcells, each tested at its centre, and the
    // cover is the fraction of hits. With the default 4, a pixel with 6 of its 16 points inside
    // gets 0.375.
    const float share = 1.0f / (samples * samples);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    if (inside(x + (sx + 0.5f) * step, y + (sy + 0.5f) * step)) ++hits;
                }
            }
            mask.cover[static_cast<size_t>(y) * width + x] = hits * share;
        }
    }
    return mask;
}

Mask PolygonMask(int width, int height, const std::vector<Point>& corners) {
    return ShapeMask(width, height, [&corners](float px, float py) {
        bool in = false;
        // This is an even-odd ray cast. i walks the corners while j trails as the previous corner,
        // starting from the last, so the closing edge is tested too. An edge toggles `in` when it
        // straddles the sample's y and crosses to the right of the sample's x. The straddle test
        // also keeps horizontal edges out of the division.
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const Point& a = corners[i];
            const Point& b = corners[j];
            if ((a.y > py) != (b.y > py) &&
                px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
                in = !in;
            }
        }
        return in;
    });
}

Mask EllipseMask(int width, int height, float cx, float cy, float rx, float ry) {
    return ShapeMask(width, height, [=](float px, float py) {
        const float dx = (px - cx) / rx;
        const float dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    });
}

Mask Grow(const Mask& mask, float radius) {
    Mask out = MakeMask(mask.width, mask.height);
    // Neighbours up to ceil(radius)+1 away are scanned, so the partly covered rim out to distance
    // radius+0.5 is included.
    const int reach = static_cast<int>(std::ceil(radius)) + 1;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= mask.height) continue;
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= mask.width) continue;
                    // The rim of the disc is partly covered, so outlines stay smooth.
                    const float edge = std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    // Each cell takes the largest neighbour cover times its edge factor. With
                    // radius 2, a neighbour at distance 1 gives factor 1, one at distance 2 gives
                    // 0.5, and one at distance 3 gives 0.
                    best = std::max(best, mask.cover[static_cast<size_t>(sy) * mask.width + sx] * edge);
                }
            }
            out.cover[static_cast<size_t>(y) * mask.width + x] = best;
        }
    }
    return out;
}

Mask Union(const Mask& a, const Mask& b) {
    Mask out = a;
    // Only the indices both masks share are combined. If b is smaller, the rest of a is kept as it
    // is.
    for (size_t i = 0; i < out.cover.size() && i < b.cover.size(); ++i) {
        out.cover[i] = std::max(a.cover[i], b.cover[i]);
    }
    return out;
}

Mask Subtract(const Mask& a, const Mask& b) {
    Mask out = a;
    for (size_t i = 0; i < out.cover.size() && i < b.cover.size(); ++i) {
        // The clamp at 0 means removing more than a cell holds leaves it empty rather than
        // negative.
        out.cover[i] = std::max(0.0f, a.cover[i] - b.cover[i]);
    }
    return out;
}

// Source cells that fall outside target are skipped, so a stamp may hang over any edge.
void Stamp(Mask& target, const Mask& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= target.height) continue;
        for (int sx = 0; sx < source.width; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= target.width) continue;
            float& cell = target.cover[static_cast<size_t>(ty) * target.width + tx];
            cell = std::max(cell, source.cover[static_cast<size_t>(sy) * source.width + sx]);
        }
    }
}

void Paint(Canvas& canvas, const Mask& mask, const std::function<Color(float, float)>& shade) {
    for (int y = 0; y < canvas.height && y < mask.height; ++y) {
        for (int x = 0; x < canvas.width && x < mask.width; ++x) {
            // Only the area inside both canvas and mask is painted, and cells with no cover are
            // skipped without calling shade.
            const float cover = mask.cover[static_cast<size_t>(y) * mask.width + x];
            if (cover <= 0.0f) continue;
            const Color c = shade(x + 0.5f, y + 0.5f);
            const float a = std::clamp(c.a, 0.0f, 1.0f) * cover;
            Color& d = canvas.px[static_cast<size_t>(y) * canvas.width + x];
            // This is source-over on premultiplied pixels: the straight colour times the effective
            // alpha, plus the destination scaled by 1-a. Example: white at cover 0.5 over a
            // transparent pixel gives r=g=b=a=0.5, which ToImage turns back into white at alpha
            // 128.
            d.r = c.r * a + d.r * (1.0f - a);
            d.g = c.g * a + d.g * (1.0f - a);
            d.b = c.b * a + d.b * (1.0f - a);
            d.a = a + d.a * (1.0f - a);
        }
    }
}

void Paint(Canvas& canvas, const Mask& mask, Color color) {
    // The colour is wrapped in a shade function that ignores its position.
    Paint(canvas, mask, [color](float, float) { return color; });
}

Image ToImage(const Canvas& canvas) {
    Image image = MakeImage(canvas.width, canvas.height);
    auto to8 = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Color& c = canvas.px[static_cast<size_t>(y) * canvas.width + x];
            uint8_t* p = PixelAt(image, x, y);
            const uint8_t alpha = to8(c.a);
            // Skipping pixels that quantise to alpha 0 also avoids dividing by a zero or tiny
            // alpha below.
            if (alpha == 0) continue;  // stays transparent black
            p[0] = to8(c.r / c.a);
            p[1] = to8(c.g / c.a);
            p[2] = to8(c.b / c.a);
            p[3] = alpha;
            // A visible pixel that rounds to pure black is nudged to (1,1,1), so the masked loader
            // does not cut it out.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[0] = p[1] = p[2] = 1;
        }
    }
    return image;
}

}  // namespace wf::tools
