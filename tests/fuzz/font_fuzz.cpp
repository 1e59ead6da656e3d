// Fonts are TrueType files handed to FreeType from memory; ours is the code
// that copies each rendered glyph into the atlas, whatever pixel layout
// FreeType gives it. The first byte picks the size (8-39 pixels) and the
// style (mono or smooth), the rest is the font file; without a display the
// font is built and measured but gets no texture.
#include <cstdint>
#include <string>

#include "render/services.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int pixels = 8 + (data[0] & 31);
    const int style = (data[0] & 32) ? 4 : 0;
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    wf::TImageFont* font = wf::LoadFontFromMemory(file, pixels, style);
    if (!font) return 0;
    for (int c = 0; c < 256; ++c) {
        if (!font->present[c]) continue;
        const wf::Glyph& g = font->glyphs[c];
        FUZZ_CHECK(g.w >= 0 && g.h >= 0);
        if (g.w > 0) FUZZ_CHECK(g.uv.u0 >= 0.0f && g.uv.u1 <= 1.0f && g.uv.v0 >= 0.0f && g.uv.v1 <= 1.0f);
    }
    wf::FreeFont(font);
    return 0;
}
