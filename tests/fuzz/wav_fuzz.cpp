// WAV files are found in the game folder, where anyone can drop one. The
// decoder promises whole frames of mono or stereo, never more samples than
// the file has bytes, and an empty result whenever it says no.
#include <cstdint>
#include <string>

#include "platform/sound_decode.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wf::plat::PcmSound sound;
    std::string why;
    if (!wf::plat::DecodeWav(data, size, sound, why)) {
        FUZZ_CHECK(sound.samples.empty() && !why.empty());
        return 0;
    }
    FUZZ_CHECK(sound.channels == 1 || sound.channels == 2);
    FUZZ_CHECK(sound.sampleRate > 0 && sound.samples.size() % size_t(sound.channels) == 0);
    FUZZ_CHECK(!sound.samples.empty() && sound.samples.size() <= size);
    return 0;
}
