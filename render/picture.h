// Pictures in memory before they become textures: PNG decoding, the mask
// colour, and the layout that puts all frames of a strip into one texture.
// No display is involved, so tests use these directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/services.h"

namespace wf {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // rgba, red in the lowest byte, top row first
};

// Larger textures are refused rather than trusted with the memory they claim.
constexpr int kMaxPictureSide = 16384;
// What a picture file may decode to: the program's largest pictures are a
// screen's backdrop, so a header claiming more is broken or hostile, and is
// refused before any pixel memory is taken (32 MiB of RGBA at most).
constexpr uint32_t kMaxDecodedSide = 4096;
constexpr uint64_t kMaxDecodedPixels = uint64_t(4096) * 2048;
// No chunk we read (palette, transparency) comes near this; text chunks are skipped.
constexpr size_t kMaxPngChunkBytes = size_t(1) << 20;

bool DecodePng(const std::string& bytes, Picture& out);
// Makes every pure black pixel fully transparent.
void ApplyMask(Picture& picture);

// Frames sit in a grid of cells, each surrounded by `gutter` pixels that
// repeat its edge so filtering never picks up a neighbour.
struct FrameLayout {
    int cellWidth = 0, cellHeight = 0, count = 0, gutter = 0;
    int columns = 0;
    int textureWidth = 0, textureHeight = 0;
};

FrameLayout LayoutFrames(int cellWidth, int cellHeight, int count, int gutter);
std::vector<FrameRect> FrameRects(const FrameLayout& layout);
// Copies cells first..first+count-1 (left to right, top to bottom) of the
// picture into the layout's texture pixels. False when the picture has fewer
// whole cells than that.
bool CutFrames(const Picture& picture, int first, const FrameLayout& layout, std::vector<uint32_t>& texture);

}  // namespace wf
