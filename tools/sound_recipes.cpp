/*
 * Turns effect recipe text into EffectRecipe values, those into samples, and samples into WAV
 * bytes. ParseEffectRecipes checks every line and fills the recipes. SynthesiseEffect sizes a
 * double mix buffer from the layers, adds each tone through AddTone and each noise through
 * AddNoise, then scales the sum to the recipe's peak. EncodeWav16 packs the floats into a 16-bit
 * mono file, and EffectFileName gives its name. Synthesis does no checking of its own and relies
 * on the bounds the parser enforces on pitches, filter frequencies, times and gains.
 */
#include "tools/sound_recipes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "tools/source_text.h"

namespace wf::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ParseWave(const std::string& name, Wave& wave) {
    if (name == "sine") wave = Wave::Sine;
    else if (name == "triangle") wave = Wave::Triangle;
    else if (name == "square") wave = Wave::Square;
    else if (name == "saw") wave = Wave::Saw;
    else return false;
    return true;
}

// Everything is in whole milliseconds. A layer must start at 0 or later, last at least 1 ms and
// end by kMaxEffectMs. Its attack and release together must fit inside it.
bool TimesFit(int start, int length, int attack, int release) {
    return start >= 0 && length > 0 && start + length <= kMaxEffectMs && attack >= 0 && release >= 0 &&
           attack + release <= length;
}

// The upper bound is the Nyquist frequency, 22050 Hz at kEffectRate. isfinite rejects the nan and
// infinities that strtod returns for words like 'nan' or 'inf'.
bool FrequencyOk(double hz) { return std::isfinite(hz) && hz >= 10 && hz <= kEffectRate / 2.0; }
bool GainOk(double g) { return std::isfinite(g) && g > 0 && g <= 10; }

// Attack rises in a straight line; the release falls on a square curve, which
// sounds like a natural decay and still reaches zero at the end.
double Envelope(int i, int length, int attack, int release) {
    // Example with length 100, attack 10 and release 20: i=5 gives 0.5 on the rise, and i=90
    // leaves 10 samples, so t=0.5 and the level is 0.25. Where the two ramps meet, min keeps the
    // lower one.
    double level = 1.0;
    if (attack > 0 && i < attack) level = double(i) / attack;
    const int left = length - i;
    if (release > 0 && left < release) {
        const double t = double(left) / release;
        level = std::min(level, t * t);
    }
    return level;
}

// Band-limited waves by adding harmonics below the Nyquist frequency: no
// aliasing whistle when a voice glides high.
double WaveAt(Wave wave, double phase, double hz) {
    if (wave == Wave::Sine) return std::sin(phase);
    // The highest harmonic kept lies at least 500 Hz below Nyquist, with at most 24 and never
    // fewer than 1. At 440 Hz, 21550/440 is 48, so 24 are used; at 2000 Hz, 10; at 20000 Hz, 1,
    // which is a pure sine.
    const int limit = std::max(1, std::min(24, int((kEffectRate / 2.0 - 500) / hz)));
    double sum = 0;
    for (int n = 1; n <= limit; ++n) {
        switch (wave) {
            case Wave::Saw: sum += std::sin(n * phase) / n * 0.6; break;
            case Wave::Square: if (n % 2) sum += std::sin(n * phase) / n * 0.8; break;
            case Wave::Triangle:
                // Odd harmonics with alternating signs, +1 for n=1, -1 for n=3, +1 for n=5,
                // falling as 1/n². The 0.6, 0.8 and 0.81 factors set each wave's level.
                if (n % 2) sum += ((n / 2) % 2 ? -1.0 : 1.0) * std::sin(n * phase) / (double(n) * n) * 0.81;
                break;
            case Wave::Sine: break;
        }
    }
    return sum;
}

struct Lcg {
    uint32_t state;
    double Next() {  // -1..1
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give 0..16777215. Divided by 2^23 that is 0 to just under 2, then
        // shifted to -1 up to just under 1; the same seed always gives the same sequence.
        return (state >> 8) / 8388608.0 - 1.0;
    }
};

// Adds one tone into mix in place. Milliseconds become samples at 44.1 per ms, so a layer starting
// at 10 ms begins at sample 441. mix must reach start + length, which SynthesiseEffect's sizing
// ensures, and pitch must hold at least one point, which the parser ensures.
void AddTone(const ToneLayer& t, std::vector<double>& mix) {
    const int start = t.startMs * kEffectRate / 1000;
    const int length = t.lengthMs * kEffectRate / 1000;
    const int attack = t.attackMs * kEffectRate / 1000;
    const int release = t.releaseMs * kEffectRate / 1000;
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        // Glide in log frequency between the pitch points, so a slide sounds even.
        double hz = t.pitch.front();
        if (t.pitch.size() > 1) {
            // pos runs from 0 at the first sample to pitch.size()-1 at the last. With three points
            // over 101 samples, i=50 gives pos 1, exactly the middle point. At i=100 pos is 2, and
            // k is clamped to 1, so the last segment is used with f=1 instead of reading past the
            // end.
            const double pos = double(i) / std::max(1, length - 1) * (t.pitch.size() - 1);
            const size_t k = std::min(size_t(pos), t.pitch.size() - 2);
            const double f = pos - k;
            hz = std::exp(std::log(t.pitch[k]) * (1 - f) + std::log(t.pitch[k + 1]) * f);
        }
        if (t.vibratoHz > 0) {
            // Scales the glided frequency by up to plus or minus vibratoSemitones, swinging
            // vibratoHz times a second.
            hz *= std::pow(2.0, t.vibratoSemitones / 12.0 * std::sin(2 * kPi * t.vibratoHz * i / kEffectRate));
        }
        phase += 2 * kPi * hz / kEffectRate;
        // Wrapping keeps the phase small so sin stays precise over a long layer. The harmonics in
        // WaveAt stay continuous, because n times 2π is a whole number of cycles.
        if (phase > 2 * kPi) phase -= 2 * kPi;
        mix[start + i] += t.gain * Envelope(i, length, attack, release) * WaveAt(t.wave, phase, hz);
    }
}

// Adds one filtered-noise layer into mix in place, with the same sample conversion and bounds as
// AddTone. Each layer gets its own seed, so two noise layers of one sound hiss differently.
void AddNoise(const NoiseLayer& n, uint32_t seed, std::vector<double>& mix) {
    const int start = n.startMs * kEffectRate / 1000;
    const int length = n.lengthMs * kEffectRate / 1000;
    const int attack = n.attackMs * kEffectRate / 1000;
    const int release = n.releaseMs * kEffectRate / 1000;
    Lcg random{seed};
    double low1 = 0, low2 = 0, high = 0, pop = 0;
    // A highpass of 0 leaves highCoef at 0 and skips the filter. Otherwise this is the one-pole
    // coefficient for that corner frequency.
    const double highCoef = n.highpass > 0 ? 1 - std::exp(-2 * kPi * n.highpass / kEffectRate) : 0;
    // A per-sample factor with a 4 ms time constant, which is 176.4 samples.
    const double popDecay = std::exp(-1.0 / (0.004 * kEffectRate));  // 4 ms pops
    for (int i = 0; i < length; ++i) {
        const double f = double(i) / std::max(1, length - 1);
        // The cutoff glides in log frequency from lowpassFrom to lowpassTo, so the coefficient is
        // recomputed for every sample.
        const double cutoff = std::exp(std::log(n.lowpassFrom) * (1 - f) + std::log(n.lowpassTo) * f);
        const double coef = 1 - std::exp(-2 * kPi * cutoff / kEffectRate);
        double x = random.Next();
        // Two one-pole low-passes in a row: a gentler top than one alone.
        low1 += coef * (x - low1);
        low2 += coef * (low1 - low2);
        x = low2;
        if (highCoef > 0) {
            high += highCoef * (x - high);
            // Subtracting the low-passed copy leaves only what lies above the highpass corner.
            x -= high;
        }
        if (n.cracklePerSecond > 0) {
            pop *= popDecay;
            // A uniform 0..1 draw is tested against the per-sample chance; 441 pops a second give
            // 0.01 per sample. This second draw happens only with crackle on, so turning crackle
            // on also changes the hiss itself. Between pops the level sinks toward 20%.
            if ((random.Next() + 1) / 2 < n.cracklePerSecond / kEffectRate) pop = 1.0;
            x *= 0.2 + 0.8 * pop;
        }
        mix[start + i] += n.gain * Envelope(i, length, attack, release) * x;
    }
}

}  // namespace

// One pass over the lines. out is cleared first and is left partly filled when an error returns.
// Empty text, or text with only comments, succeeds with no recipes.
bool ParseEffectRecipes(const std::string& text, std::vector<EffectRecipe>& out, std::string& error) {
    out.clear();
    if (text.size() > kMaxRecipeBytes) return Fail(error, 0, "the recipe file is larger than 1 MiB");
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::set<int> seen;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::istringstream words(raw);
        std::string keyword;
        // A line is skipped when it is blank or its first word starts with '#'. A '#' later in the
        // line is read as ordinary text.
        if (!(words >> keyword) || keyword[0] == '#') continue;
        if (keyword == "sound") {
            EffectRecipe recipe;
            if (!(words >> recipe.number >> recipe.peakDb)) return Fail(error, lineNo, "expected 'sound <number> <peak dBFS> <name>'");
            if (recipe.number < 1 || recipe.number > kMaxEffectNumber) return Fail(error, lineNo, "effect numbers run from 1 to 200");
            if (!seen.insert(recipe.number).second) return Fail(error, lineNo, "sound " + std::to_string(recipe.number) + " described twice");
            if (!std::isfinite(recipe.peakDb) || recipe.peakDb > kLoudestPeakDb || recipe.peakDb < -40) {
                return Fail(error, lineNo, "the peak must lie between -40 and -1 dBFS");
            }
            // The name is the rest of the line with leading spaces removed; tabs are kept. It may
            // be empty.
            std::getline(words, recipe.name);
            const size_t first = recipe.name.find_first_not_of(' ');
            recipe.name = first == std::string::npos ? "" : recipe.name.substr(first);
            out.push_back(recipe);
        } else if (keyword == "tone" || keyword == "noise") {
            if (out.empty()) return Fail(error, lineNo, "a layer before any 'sound'");
            EffectRecipe& recipe = out.back();
            // Tones and noises count together toward the limit, which is checked before the new
            // layer is parsed.
            if (recipe.tones.size() + recipe.noises.size() >= kMaxEffectLayers) {
                return Fail(error, lineNo, "more than 64 layers in one sound");
            }
            if (keyword == "tone") {
                ToneLayer t;
                std::string wave;
                if (!(words >> t.startMs >> t.lengthMs >> wave >> t.gain >> t.attackMs >> t.releaseMs)) {
                    return Fail(error, lineNo, "expected 'tone <start> <length> <wave> <gain> <attack> <release> <Hz>...'");
                }
                if (!ParseWave(wave, t.wave)) return Fail(error, lineNo, "unknown wave '" + wave + "'");
                std::string word;
                // Every remaining word is a pitch until 'vib', which reads its two numbers and
                // ends the pitch list.
                while (words >> word) {
                    if (word == "vib") {
                        if (!(words >> t.vibratoHz >> t.vibratoSemitones) || t.vibratoHz <= 0 || t.vibratoHz > 50 ||
                            std::fabs(t.vibratoSemitones) > 12) {
                            return Fail(error, lineNo, "vib takes a rate up to 50 Hz and a depth up to 12 semitones");
                        }
                        break;
                    }
                    char* end = nullptr;
                    const double hz = std::strtod(word.c_str(), &end);
                    // strtod must consume the whole word, so '440Hz' fails.
                    if (*end != '\0' || !FrequencyOk(hz)) return Fail(error, lineNo, "'" + word + "' is not a pitch from 10 Hz to 22050 Hz");
                    if (t.pitch.size() >= 64) return Fail(error, lineNo, "more than 64 pitch points");
                    t.pitch.push_back(hz);
                }
                // Only reachable with content after vib. Without vib, the loop has already drained
                // the stream, so this test is false.
                if (words >> word) return Fail(error, lineNo, "nothing may follow the vibrato");
                if (t.pitch.empty()) return Fail(error, lineNo, "a tone needs at least one pitch");
                if (!TimesFit(t.startMs, t.lengthMs, t.attackMs, t.releaseMs) || !GainOk(t.gain)) {
                    return Fail(error, lineNo, "times must fit in 5 s with attack + release within the length, gain 0..10");
                }
                recipe.tones.push_back(t);
            } else {
                NoiseLayer n;
                if (!(words >> n.startMs >> n.lengthMs >> n.lowpassFrom >> n.lowpassTo >> n.highpass >> n.gain >>
                      n.attackMs >> n.releaseMs)) {
                    return Fail(error, lineNo,
                                "expected 'noise <start> <length> <lowpass from> <lowpass to> <highpass> <gain> <attack> <release>'");
                }
                std::string word;
                if (words >> word) {
                    if (word != "crackle" || !(words >> n.cracklePerSecond) || n.cracklePerSecond <= 0 ||
                        n.cracklePerSecond > 5000) {
                        return Fail(error, lineNo, "only 'crackle <1..5000 per second>' may follow a noise layer");
                    }
                }
                if (!FrequencyOk(n.lowpassFrom) || !FrequencyOk(n.lowpassTo) ||
                    !(n.highpass == 0 || FrequencyOk(n.highpass))) {
                    return Fail(error, lineNo, "filter frequencies run from 10 Hz to 22050 Hz (highpass 0 for none)");
                }
                if (!TimesFit(n.startMs, n.lengthMs, n.attackMs, n.releaseMs) || !GainOk(n.gain)) {
                    return Fail(error, lineNo, "times must fit in 5 s with attack + release within the length, gain 0..10");
                }
                recipe.noises.push_back(n);
            }
        } else {
            return Fail(error, lineNo, "unknown keyword '" + keyword + "'");
        }
    }
    for (const EffectRecipe& r : out) {
        // A sound without layers is found only after all lines are read, so the error names the
        // text's last line rather than the sound's own line.
        if (r.tones.empty() && r.noises.empty()) return Fail(error, lineNo, "sound " + std::to_string(r.number) + " has no layers");
    }
    return true;
}

std::vector<float> SynthesiseEffect(const EffectRecipe& recipe) {
    int endMs = 0;
    for (const ToneLayer& t : recipe.tones) endMs = std::max(endMs, t.startMs + t.lengthMs);
    for (const NoiseLayer& n : recipe.noises) endMs = std::max(endMs, n.startMs + n.lengthMs);
    // The length comes from the latest layer end: 1000 ms gives 44101 samples. Each layer's start
    // plus length in samples never exceeds endMs*44.1 rounded down, so every index AddTone and
    // AddNoise write falls inside.
    std::vector<double> mix(size_t(endMs) * kEffectRate / 1000 + 1, 0.0);
    for (const ToneLayer& t : recipe.tones) AddTone(t, mix);
    // The seed depends only on the recipe number and the layer's order. Moving a noise layer in
    // the file changes its hiss, while repeated runs stay identical.
    uint32_t seed = 0x51F0u + uint32_t(recipe.number) * 7919u;
    for (const NoiseLayer& n : recipe.noises) AddNoise(n, seed++, mix);

    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    const double target = std::pow(10.0, recipe.peakDb / 20.0);
    // The loudest sample lands exactly on the target; peakDb -6 gives 10^-0.3, about 0.501. An
    // all-silent mix gets scale 0 and stays zero instead of dividing by zero.
    const double scale = peak > 0 ? target / peak : 0;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = float(mix[i] * scale);
    return out;
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int rate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out(44 + size_t(dataBytes));
    size_t at = 0;
    // Writes the lowest byte first, the little-endian order RIFF uses.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at++] = uint8_t(v >> (8 * i));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out[at++] = uint8_t(t[i]);
    };
    tag("RIFF");
    // The RIFF size counts everything after these first eight bytes: 36 more header bytes plus the
    // data.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(uint32_t(rate), 4);
    put(uint32_t(rate) * 2, 4);  // bytes a second
    put(2, 2);                   // bytes a frame
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (float s : samples) {
        // Clamping, then scaling by 32767, maps -1 to -32767 and never to -32768. The int16_t then
        // uint16_t casts keep the two's-complement bit pattern for put.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put(uint16_t(int16_t(v)), 2);
    }
    return out;
}

// Pads to three digits: 7 becomes "0007", whose last three characters give "007.wav". 200 gives
// "200.wav".
std::string EffectFileName(int number) {
    const std::string digits = "000" + std::to_string(number);
    return digits.substr(digits.size() - 3) + ".wav";
}

}  // namespace wf::tools
