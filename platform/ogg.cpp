// Ogg Vorbis decoding from bytes through libvorbisfile, reading from memory
// with our own callbacks so the decoder never sees a file or a stray offset.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/sound_decode.h"

namespace wf::plat {

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadMemory(void* dest, size_t itemSize, size_t items, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (itemSize == 0 || items == 0) return 0;
    const size_t left = s->size - s->pos;
    const size_t n = std::min(items, left / itemSize);
    std::memcpy(dest, s->data + s->pos, n * itemSize);
    s->pos += n * itemSize;
    return n;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = ogg_int64_t(s->pos);
    else if (whence == SEEK_END) base = ogg_int64_t(s->size);
    else if (whence != SEEK_SET) return -1;
    // Checked so that the sum cannot overflow before the range test.
    if (offset < -base || offset > ogg_int64_t(s->size) - base) return -1;
    s->pos = size_t(base + offset);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryStream*>(source)->pos); }

bool Fail(PcmSound& out, std::string& why, std::string reason) {
    out = PcmSound{};
    why = std::move(reason);
    return false;
}

}  // namespace

bool DecodeOgg(const uint8_t* data, size_t size, PcmSound& out, std::string& why) {
    out = PcmSound{};
    if (size == 0 || data == nullptr) return Fail(out, why, "empty file");

    MemoryStream stream{data, size, 0};
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    // On failure vorbisfile has already released what it built.
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) < 0) {
        return Fail(out, why, "not a readable Ogg Vorbis stream");
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || (info->channels != 1 && info->channels != 2)) {
        ov_clear(&file);
        return Fail(out, why, "Ogg Vorbis stream is not mono or stereo");
    }
    const int channels = info->channels;
    const long rate = info->rate;
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        ov_clear(&file);
        return Fail(out, why, "Ogg Vorbis sample rate " + std::to_string(rate));
    }
    // Whatever the stream turns out to hold, no more than the longest sound
    // we play is decoded; a length vorbisfile already knows is refused up front.
    const size_t maxSamples = std::min(size_t(rate) * kMaxSoundSeconds * size_t(channels), kMaxSoundSamples);
    const ogg_int64_t claimed = ov_pcm_total(&file, -1);
    if (claimed > ogg_int64_t(maxSamples / size_t(channels))) {
        ov_clear(&file);
        return Fail(out, why, "Ogg Vorbis stream longer than the longest sound we play");
    }

    char buffer[8192];
    int section = 0;
    std::string error;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the stream: vorbisfile resynchronises
        if (got < 0) {
            error = "corrupt Ogg Vorbis data";
            break;
        }
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "Ogg Vorbis stream changes format";
            break;
        }
        const size_t n = size_t(got) / 2;
        if (out.samples.size() + n > maxSamples) {
            error = "Ogg Vorbis stream longer than the longest sound we play";
            break;
        }
        const size_t at = out.samples.size();
        try {
            out.samples.resize(at + n);
        } catch (const std::bad_alloc&) {
            error = "not enough memory";  // and vorbisfile's state is still released below
            break;
        }
        std::memcpy(out.samples.data() + at, buffer, n * 2);
    }
    ov_clear(&file);
    if (!error.empty()) return Fail(out, why, error);
    // Keep whole frames only.
    out.samples.resize(out.samples.size() - out.samples.size() % size_t(channels));
    if (out.samples.empty()) return Fail(out, why, "no samples");
    out.channels = channels;
    out.sampleRate = int(rate);
    why.clear();
    return true;
}

}  // namespace wf::plat
