// The game's sound effects, synthesised from recipes in assets/262/sounds.txt:
// each effect is a few tone and noise layers with simple envelopes, summed,
// normalised to a set peak and written as 16-bit mono WAV. This file owns the
// recipe format, the synthesis and the WAV writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf::tools {

constexpr int kEffectRate = 44100;
constexpr int kMaxEffectMs = 5000;         // effects are short; a longer recipe is a typo
constexpr int kMaxEffectNumber = 200;      // the effect bank's highest slot
constexpr size_t kMaxRecipeBytes = size_t(1) << 20;
constexpr size_t kMaxEffectLayers = 64;   // bounds the synthesis work of one effect
// No effect is louder than this: -1 dBFS leaves room for the resampler.
constexpr double kLoudestPeakDb = -1.0;

enum class Wave { Sine, Triangle, Square, Saw };

struct ToneLayer {
    int startMs = 0, lengthMs = 0;
    Wave wave = Wave::Sine;
    double gain = 1.0;
    int attackMs = 0, releaseMs = 0;
    std::vector<double> pitch;  // Hz, spread evenly over the length (glides between)
    double vibratoHz = 0, vibratoSemitones = 0;
};

struct NoiseLayer {
    int startMs = 0, lengthMs = 0;
    double lowpassFrom = 0, lowpassTo = 0;  // Hz, glides over the length
    double highpass = 0;                    // Hz, 0 for none
    double gain = 1.0;
    int attackMs = 0, releaseMs = 0;
    double cracklePerSecond = 0;  // random pops riding on the hiss, 0 for a steady hiss
};

struct EffectRecipe {
    int number = 0;
    std::string name;
    double peakDb = -3.0;
    std::vector<ToneLayer> tones;
    std::vector<NoiseLayer> noises;
};

// Text format ('#' starts a comment line; layers belong to the sound above them):
//   sound <number> <peak dBFS> <name...>
//   tone <start ms> <length ms> <sine|triangle|square|saw> <gain> <attack ms> <release ms> <Hz> [<Hz>...] [vib <Hz> <semitones>]
//   noise <start ms> <length ms> <lowpass from Hz> <lowpass to Hz> <highpass Hz> <gain> <attack ms> <release ms> [crackle <per second>]
// Returns false with "line N: why" in `error` on the first problem.
bool ParseEffectRecipes(const std::string& text, std::vector<EffectRecipe>& out, std::string& error);

// Mono samples in -1..1 at kEffectRate; the same recipe always gives the same samples.
std::vector<float> SynthesiseEffect(const EffectRecipe& recipe);

// RIFF WAV, 16-bit PCM, one channel.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int rate);

// The file name the effect loader looks for: three digits and ".wav".
std::string EffectFileName(int number);

}  // namespace wf::tools
