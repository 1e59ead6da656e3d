// Ogg Vorbis decoding from bytes through libvorbisfile, reading from memory
// with our own callbacks so the decoder never sees a file or a stray offset.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sound_decode.h"

namespace wf::plat {

namespace {

// About six minutes of 48 kHz stereo; the jingle is a few seconds, so a
// stream decoding past this is treated as broken rather than filling memory.
constexpr size_t kMaxSamples = size_t(1) << 25;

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
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0) {
        ov_clear(&file);
        return Fail(out, why, "Ogg Vorbis stream is not mono or stereo");
    }
    const int channels = info->channels;
    const long rate = info->rate;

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
        if (out.samples.size() + n > kMaxSamples) {
            error = "Ogg Vorbis stream too long";
            break;
        }
        const size_t at = out.samples.size();
        out.samples.resize(at + n);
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
