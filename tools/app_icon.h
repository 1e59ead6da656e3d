// The desktop's application icons: one picture (the game's icon, or a logo
// until it has one) made square and scaled to each size the icon theme asks
// for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/canvas.h"

namespace wf::tools {

// The largest source side accepted: a header asking for more is refused
// before anything is decoded.
constexpr int kIconSourceMaxSide = 4096;
constexpr size_t kIconSourceMaxBytes = size_t(16) << 20;

// Width and height from a PNG's signature and IHDR chunk; false when the
// bytes do not start as a PNG does.
bool PngHeaderSize(const std::vector<uint8_t>& bytes, int& width, int& height);

// Decodes a source picture within the limits above; false with the reason
// in `error`.
bool DecodeIconSource(const std::vector<uint8_t>& bytes, Image& out, std::string& error);
// The same from a file, which must be a plain file within the byte limit.
bool LoadIconSource(const std::string& path, Image& out, std::string& error);

// The picture centred on a transparent square of side `size` (letterboxed,
// the aspect kept), each output pixel the area average of what it covers,
// weighted by opacity so that edges do not darken. Pure black counts as
// see-through, as the framework's masked images do.
Image SquareIcon(const Image& source, int size);

}  // namespace wf::tools
