// Pictures are decoded with libpng's simplified reader into RGBA; a picture
// that decodes has as many pixels as its sides say, within the side limit.
#include <cstdint>
#include <string>

#include "render/picture.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wf::Picture picture;
    if (!wf::DecodePng(std::string(reinterpret_cast<const char*>(data), size), picture)) {
        FUZZ_CHECK(picture.pixels.empty());
        return 0;
    }
    FUZZ_CHECK(picture.width >= 1 && picture.width <= wf::kMaxPictureSide);
    FUZZ_CHECK(picture.height >= 1 && picture.height <= wf::kMaxPictureSide);
    FUZZ_CHECK(picture.pixels.size() == size_t(picture.width) * size_t(picture.height));
    wf::ApplyMask(picture);
    return 0;
}
