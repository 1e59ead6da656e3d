// Ogg Vorbis through libvorbisfile reading from our memory callbacks: the
// callbacks must never let it read or seek outside the bytes, and a stream
// must not decode into more than the decoder's sample cap.
#include <cstdint>
#include <string>

#include "platform/sound_decode.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wf::plat::PcmSound sound;
    std::string why;
    if (!wf::plat::DecodeOgg(data, size, sound, why)) {
        FUZZ_CHECK(sound.samples.empty() && !why.empty());
        return 0;
    }
    FUZZ_CHECK(sound.channels == 1 || sound.channels == 2);
    FUZZ_CHECK(sound.sampleRate > 0 && sound.samples.size() % size_t(sound.channels) == 0);
    FUZZ_CHECK(!sound.samples.empty() && sound.samples.size() <= (size_t(1) << 25));
    return 0;
}
