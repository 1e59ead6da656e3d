// The layered pixel-art format of the game's sprite sheets: whatever the text,
// the parser answers yes or no without reading past it, and what it accepts
// paints a sheet of exactly the size its header promised.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tools/sprite_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    wf::tools::SpriteSource source;
    std::string error;
    if (!wf::tools::ParseSpriteSource(text, source, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // A header may ask for up to 64 x 256 by 16 x 256 pixels; painting that
    // would only measure memory, so large sheets are checked, not painted.
    const int rows = (source.frames + source.columns - 1) / source.columns;
    FUZZ_CHECK(source.cellWidth >= 1 && source.cellHeight >= 1 && rows >= 1);
    if (int64_t(source.columns) * source.cellWidth * rows * source.cellHeight > (int64_t(1) << 20)) return 0;
    const wf::tools::Image sheet = wf::tools::PaintSpriteSheet(source);
    FUZZ_CHECK(sheet.width == source.columns * source.cellWidth);
    FUZZ_CHECK(sheet.height == rows * source.cellHeight);
    return 0;
}
