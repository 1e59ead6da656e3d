// Pictures for the offline asset builders: 8-bit RGBA images as PNG files hold
// them (written and read through libpng), and a floating-point canvas with
// coverage masks on which the logos are composed before they are quantised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wf::tools {

// Rows top to bottom, four bytes a pixel (red first). The framework loads
// these pictures "masked": a pixel whose colour is pure black is see-through.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

Image MakeImage(int width, int height);  // every pixel transparent black
uint8_t* PixelAt(Image& image, int x, int y);
const uint8_t* PixelAt(const Image& image, int x, int y);

// Same picture, same bytes: no time stamp, fixed compression and filters.
std::vector<uint8_t> EncodePng(const Image& image);
// Any PNG libpng can read, expanded to 8-bit RGBA. False for a broken file.
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
// The same, refusing a file longer than `limit` bytes (and anything not a regular file).
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, size_t limit);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// Canvas pixels are kept premultiplied so that painting is one multiply-add.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Color> px;
};

// How much of each pixel a shape covers, 0..1.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> cover;
};

struct Point {
    float x = 0, y = 0;
};

Canvas MakeCanvas(int width, int height);
Mask MakeMask(int width, int height);

// Coverage by point sampling: `samples` x `samples` points per pixel are tested
// with `inside`, whose arguments are canvas coordinates (pixel centres at +0.5).
Mask ShapeMask(int width, int height, const std::function<bool(float, float)>& inside,
               int samples = 4);
// A closed polygon, filled by the even-odd rule.
Mask PolygonMask(int width, int height, const std::vector<Point>& corners);
Mask EllipseMask(int width, int height, float cx, float cy, float rx, float ry);

// The shape widened by `radius` pixels in every direction (for outlines and glows).
Mask Grow(const Mask& mask, float radius);
// Per-pixel maximum and difference of two masks of the same size.
Mask Union(const Mask& a, const Mask& b);
Mask Subtract(const Mask& a, const Mask& b);
// Copies `source` into `target` with its top-left corner at (x, y), keeping the larger cover.
void Stamp(Mask& target, const Mask& source, int x, int y);

// Source-over painting of `mask` with a colour chosen per pixel.
void Paint(Canvas& canvas, const Mask& mask, const std::function<Color(float, float)>& shade);
void Paint(Canvas& canvas, const Mask& mask, Color color);

// Quantises to 8 bits. Fully transparent pixels become transparent black; a
// visible pixel never comes out as pure black, which the loader would cut out.
Image ToImage(const Canvas& canvas);

}  // namespace wf::tools
