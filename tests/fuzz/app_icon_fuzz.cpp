// The desktop icon maker's source: any bytes are refused or decoded within
// the side limit, and a decoded picture scales to a whole square icon.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tools/app_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    wf::tools::Image image;
    std::string error;
    if (!wf::tools::DecodeIconSource(bytes, image, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(image.width >= 1 && image.width <= wf::tools::kIconSourceMaxSide);
    FUZZ_CHECK(image.height >= 1 && image.height <= wf::tools::kIconSourceMaxSide);
    FUZZ_CHECK(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);
    const wf::tools::Image icon = wf::tools::SquareIcon(image, 16);
    FUZZ_CHECK(icon.width == 16 && icon.height == 16 && icon.rgba.size() == 16 * 16 * 4);
    return 0;
}
