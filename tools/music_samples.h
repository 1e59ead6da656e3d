// The title music's instruments, synthesised: two drum kits of eight sounds
// (d1-1..d1-8, d2-1..d2-8) and three each of bass, lead and accompaniment.
// Pitched ones sound C at their recorded pitch (bass C2, lead and
// accompaniment C4), which the music's "q" key plays. Every build gives
// the same bytes: fixed noise seeds, no clock, no platform randomness.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf::tools {

constexpr int kDrumRate = 44100;   // cymbals and shakers need the top octave
constexpr int kPitchedRate = 22050;

struct MusicSampleFile {
    std::string name;  // "d1-1.wav", "bass2.wav", ...
    int rate = 0;
    std::vector<int16_t> samples;  // mono
};

std::vector<MusicSampleFile> SynthesiseMusicSamples();

// A mono 16-bit PCM WAV file.
std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, int rate);

}  // namespace wf::tools
