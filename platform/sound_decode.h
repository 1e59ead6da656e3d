// Decoders for the sound files the game ships: RIFF WAV holding 8- or 16-bit
// PCM, and Ogg Vorbis for the jingle. They take bytes and return samples, so
// tests need no files; reading the file sits around them in audio.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wf::plat {

// Decoded sound: signed 16-bit samples, interleaved when stereo.
struct PcmSound {
    int channels = 0;    // 1 or 2
    int sampleRate = 0;  // frames per second
    std::vector<int16_t> samples;

    int64_t Frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    double LengthMs() const { return sampleRate > 0 ? double(Frames()) * 1000.0 / sampleRate : 0.0; }
};

// What a sound file may ask for. The game's sounds are effects and a jingle
// of seconds; a header claiming more than five minutes, or a rate outside
// what any sound card plays, is broken, and is refused before samples are
// allocated, so a small file cannot ask for gigabytes.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxSoundSeconds = 300;
// Five minutes of 48 kHz stereo (55 MiB): high rates get less time, not more memory.
constexpr size_t kMaxSoundSamples = size_t(48000) * 2 * kMaxSoundSeconds;

// Each decoder fills `out` and returns true, or returns false with a short
// reason in `why` and leaves `out` empty. They never read outside
// [data, data + size), whatever the headers claim.
bool DecodeWav(const uint8_t* data, size_t size, PcmSound& out, std::string& why);
bool DecodeOgg(const uint8_t* data, size_t size, PcmSound& out, std::string& why);

// Picks the decoder by the file's first bytes ("RIFF" or "OggS").
bool DecodeSound(const std::string& bytes, PcmSound& out, std::string& why);

}  // namespace wf::plat
