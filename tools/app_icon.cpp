/*
 * Turns a PNG into square application icons. LoadIconSource checks that the path is a regular file
 * within the byte limit, reads it, and hands the bytes to DecodeIconSource. DecodeIconSource takes
 * the size from the IHDR header through PngHeaderSize and refuses an oversized picture before
 * DecodePng allocates anything. SquareIcon then centres the decoded image on a transparent square
 * and resamples it to the requested side, averaging each output pixel over the source area it
 * covers.
 */
#include "tools/app_icon.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace wf::tools {

// The first 24 bytes are the eight-byte signature, a four-byte chunk length, the four-byte chunk
// type (which must be IHDR), then the big-endian width and height at offsets 16 and 20.
bool PngHeaderSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
    if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    // Zero sizes and values too large for an int are refused, so width and height are positive
    // whenever true is returned.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool LoadIconSource(const std::string& path, Image& out, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + path;
        return false;
    }
    // The size from stat is checked first, so a huge file is refused without being read. The
    // length actually read is checked again below, because the file may grow between stat and the
    // read.
    if (uint64_t(st.st_size) > kIconSourceMaxBytes) {
        error = path + " is larger than " + std::to_string(kIconSourceMaxBytes) + " bytes";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes) || bytes.size() > kIconSourceMaxBytes) {
        error = "cannot read " + path;
        return false;
    }
    if (!DecodeIconSource(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool DecodeIconSource(const std::vector<uint8_t>& bytes, Image& out, std::string& error) {
    int w = 0, h = 0;
    if (bytes.size() > kIconSourceMaxBytes) {
        error = "larger than " + std::to_string(kIconSourceMaxBytes) + " bytes";
        return false;
    }
    if (!PngHeaderSize(bytes, w, h)) {
        error = "not a PNG";
        return false;
    }
    // Checked before libpng is asked to allocate what the header claims.
    if (w > kIconSourceMaxSide || h > kIconSourceMaxSide) {
        error = std::to_string(w) + "x" + std::to_string(h) + ", larger than " + std::to_string(kIconSourceMaxSide) +
                " a side";
        return false;
    }
    Image image;
    // The decoded size must match the header, so a mismatch is reported as damage rather than
    // passed on.
    if (!DecodePng(bytes, image) || image.width != w || image.height != h) {
        error = "a damaged PNG";
        return false;
    }
    out = std::move(image);
    return true;
}

namespace {

// How much of source cell [i, i+1) the output cell [lo, hi) covers.
float Overlap(float lo, float hi, int i) {
    // For lo=2.5, hi=4.0 and i=3 this gives min(4,4)-max(2.5,3)=1. For i=2 it gives 0.5. A cell
    // wholly outside the span gives 0.
    return std::max(0.0f, std::min(hi, float(i + 1)) - std::max(lo, float(i)));
}

}  // namespace

Image SquareIcon(const Image& source, int size) {
    Image out = MakeImage(size, size);
    if (size <= 0 || source.width <= 0 || source.height <= 0) return out;
    const int side = std::max(source.width, source.height);
    // The source sits centred on a square of `side` source pixels; each output
    // pixel covers `scale` of them in each direction.
    const float scale = float(side) / float(size);
    const float offsetX = float(side - source.width) / 2.0f;
    const float offsetY = float(side - source.height) / 2.0f;
    for (int oy = 0; oy < size; ++oy) {
        const float y0 = float(oy) * scale - offsetY, y1 = y0 + scale;
        // These are the source rows touched by the span [y0, y1), clamped to the picture, so
        // margin rows add nothing. Example: a 200x100 source at size 50 gives side 200, scale 4
        // and offsetY 50. Output row 0 then spans -50..-46, so firstY is 0 and lastY is -46, no
        // row is visited, and the pixel stays transparent.
        const int firstY = std::max(0, int(std::floor(y0))), lastY = std::min(source.height, int(std::ceil(y1)));
        for (int ox = 0; ox < size; ++ox) {
            const float x0 = float(ox) * scale - offsetX, x1 = x0 + scale;
            const int firstX = std::max(0, int(std::floor(x0))), lastX = std::min(source.width, int(std::ceil(x1)));
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = firstY; sy < lastY; ++sy) {
                const float wy = Overlap(y0, y1, sy);
                for (int sx = firstX; sx < lastX; ++sx) {
                    const uint8_t* p = PixelAt(source, sx, sy);
                    const bool seeThrough = p[0] == 0 && p[1] == 0 && p[2] == 0;
                    // The weight is row overlap times column overlap times alpha/255, and it is
                    // zero for pure black. The colour sums therefore come only from visible
                    // pixels.
                    const double weight = double(wy) * Overlap(x0, x1, sx) * (seeThrough ? 0.0 : p[3] / 255.0);
                    r += weight * p[0];
                    g += weight * p[1];
                    b += weight * p[2];
                    a += weight;
                }
            }
            uint8_t* q = PixelAt(out, ox, oy);
            const double area = double(scale) * scale;
            // A pixel with no visible weight keeps the transparent black that MakeImage gave it.
            if (a <= 0) continue;
            q[0] = uint8_t(std::lround(r / a));
            q[1] = uint8_t(std::lround(g / a));
            q[2] = uint8_t(std::lround(b / a));
            // Alpha is the visible weight over the whole cell area, capped at 1. A cell half over
            // the transparent margin and half over opaque pixels gets a/area = 0.5, and so alpha
            // 128.
            q[3] = uint8_t(std::lround(std::min(1.0, a / area) * 255.0));
        }
    }
    return out;
}

}  // namespace wf::tools
