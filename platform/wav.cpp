// RIFF WAV decoding from bytes: PCM only, 8 or 16 bits, mono or stereo.
// Every length in the file is checked against the bytes actually present
// before anything is read, so a lying or cut-off header loads nothing.
#include <cstring>

#include "platform/sound_decode.h"

namespace wf::plat {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The sub-format GUID of PCM inside a WAVE_FORMAT_EXTENSIBLE header.
constexpr uint8_t kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool Fail(PcmSound& out, std::string& why, std::string reason) {
    out = PcmSound{};
    why = std::move(reason);
    return false;
}

struct Chunk {
    const uint8_t* body = nullptr;
    size_t size = 0;
};

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, PcmSound& out, std::string& why) {
    out = PcmSound{};
    if (size == 0 || data == nullptr) return Fail(out, why, "empty file");
    if (size < 12) return Fail(out, why, "too short for a RIFF header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return Fail(out, why, "not a RIFF WAVE file");
    }
    // Bytes after the RIFF chunk are ignored; a RIFF chunk longer than the
    // file means the file was cut off.
    const uint64_t riffEnd = 8 + uint64_t(Le32(data + 4));
    if (riffEnd > size) return Fail(out, why, "RIFF header claims more bytes than the file holds");
    if (riffEnd < 12) return Fail(out, why, "RIFF size too small");
    const size_t end = size_t(riffEnd);

    Chunk fmt, pcm;
    size_t pos = 12;
    while (end - pos >= 8) {
        const uint8_t* head = data + pos;
        const size_t chunkSize = Le32(head + 4);
        const size_t body = pos + 8;
        const bool isData = std::memcmp(head, "data", 4) == 0;
        if (chunkSize > end - body) {
            return Fail(out, why, isData ? "data chunk claims more bytes than the file holds"
                                         : "chunk runs past the end of the file");
        }
        if (std::memcmp(head, "fmt ", 4) == 0 && !fmt.body) fmt = Chunk{data + body, chunkSize};
        if (isData && !pcm.body) pcm = Chunk{data + body, chunkSize};
        pos = body + chunkSize;
        // Chunks are padded to even lengths; a missing pad byte at the very end is harmless.
        if ((chunkSize & 1) != 0 && pos < end) ++pos;
    }
    if (!fmt.body) return Fail(out, why, "no fmt chunk");
    if (!pcm.body) return Fail(out, why, "no data chunk");
    if (fmt.size < 16) return Fail(out, why, "fmt chunk too short");

    const uint16_t format = Le16(fmt.body);
    const uint16_t channels = Le16(fmt.body + 2);
    const uint32_t rate = Le32(fmt.body + 4);
    const uint16_t blockAlign = Le16(fmt.body + 12);
    const uint16_t bits = Le16(fmt.body + 14);
    if (format == kFormatExtensible) {
        if (fmt.size < 40) return Fail(out, why, "extensible fmt chunk too short");
        if (std::memcmp(fmt.body + 24, kPcmGuid, 16) != 0) return Fail(out, why, "not PCM");
    } else if (format != kFormatPcm) {
        return Fail(out, why, "not PCM (format " + std::to_string(format) + ")");
    }
    if (channels != 1 && channels != 2) {
        return Fail(out, why, std::to_string(channels) + " channels (mono or stereo only)");
    }
    if (bits != 8 && bits != 16) return Fail(out, why, std::to_string(bits) + "-bit samples (8 or 16 only)");
    if (rate < uint32_t(kMinSampleRate) || rate > uint32_t(kMaxSampleRate))
        return Fail(out, why, "sample rate " + std::to_string(rate));
    if (blockAlign != channels * (bits / 8)) return Fail(out, why, "block size does not match the format");

    // A trailing part of a frame is dropped.
    const size_t frames = pcm.size / blockAlign;
    if (frames == 0) return Fail(out, why, "no samples");
    if (frames > size_t(rate) * kMaxSoundSeconds || frames * channels > kMaxSoundSamples) return Fail(out, why, "longer than the longest sound we play");
    const size_t count = frames * channels;
    out.channels = channels;
    out.sampleRate = int(rate);
    out.samples.resize(count);
    if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128.
        for (size_t i = 0; i < count; ++i) out.samples[i] = int16_t((int(pcm.body[i]) - 128) * 256);
    } else {
        for (size_t i = 0; i < count; ++i) out.samples[i] = int16_t(Le16(pcm.body + 2 * i));
    }
    why.clear();
    return true;
}

bool DecodeSound(const std::string& bytes, PcmSound& out, std::string& why) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() >= 4 && std::memcmp(data, "OggS", 4) == 0) return DecodeOgg(data, bytes.size(), out, why);
    if (bytes.size() >= 4 && std::memcmp(data, "RIFF", 4) == 0) return DecodeWav(data, bytes.size(), out, why);
    out = PcmSound{};
    why = bytes.empty() ? "empty file" : "neither WAV nor Ogg Vorbis";
    return false;
}

}  // namespace wf::plat
