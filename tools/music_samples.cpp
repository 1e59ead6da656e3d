/*
 * Synthesises the title music's drum and instrument samples in memory and turns any of them into
 * mono 16-bit WAV bytes. Small generators (swept sines, filtered noise, additive partials,
 * two-operator FM and a few instrument models) each return a Wave of doubles. Add mixes these
 * waves, and Finish scales a Wave to a chosen peak, fades its tail and converts it to int16.
 * SynthesiseMusicSamples builds two eight-piece drum kits at kDrumRate and nine pitched samples at
 * kPitchedRate, in a fixed order and with fixed noise seeds. EncodeWavMono16 puts a 44-byte RIFF
 * header in front of any such sample.
 */
#include "tools/music_samples.h"

#include <algorithm>
#include <cmath>

namespace wf::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
// C2 and C4 in Hz; the bass samples are built at C2, and the leads and accompaniment at C4.
constexpr double kC2 = 65.406391, kC4 = 261.625565;
// Pitched samples are played up to about 3.8 times their recorded pitch;
// partials above this stay below the 22.05 kHz file's Nyquist limit even then.
constexpr double kPartialLimit = 2800.0;

using Wave = std::vector<double>;

// Fixed-seed noise, the same on every machine.
struct Noise {
    // The seed must be non-zero, because xorshift keeps a zero state at zero and would give
    // constant output; every caller here passes a non-zero seed.
    uint32_t state;
    double operator()() {
        // Xorshift32 with shifts 13, 17 and 5. Dividing the 32-bit state by 2^31 and subtracting 1
        // maps it into [-1, 1); for example, 0x80000000 gives 0.0.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Two-pole filters after the usual audio cookbook formulas.
struct Biquad {
    // The defaults make a pass-through filter (b0 = 1). x1, x2, y1 and y2 hold the last two inputs
    // and outputs, so each instance carries state and should filter a single stream.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Kind 0 gives a low-pass, 1 a high-pass and any other value a band-pass. w is the cutoff or
    // centre in radians per sample, and alpha sets the width from q; for example, 3000 Hz at a
    // 22050 Hz rate gives w of about 0.855.
    static Biquad Make(int kind, double hz, double q, int rate) {
        const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        Biquad f;
        double a0 = 1 + alpha;
        if (kind == 0) {  // low-pass
            f.b0 = (1 - c) / 2, f.b1 = 1 - c, f.b2 = (1 - c) / 2;
        } else if (kind == 1) {  // high-pass
            f.b0 = (1 + c) / 2, f.b1 = -(1 + c), f.b2 = (1 + c) / 2;
        } else {  // band-pass, 0 dB peak
            f.b0 = alpha, f.b1 = 0, f.b2 = -alpha;
        }
        f.a1 = -2 * c;
        f.a2 = 1 - alpha;
        // Every coefficient is divided by a0, so the difference equation below needs no a0 term.
        f.b0 /= a0, f.b1 /= a0, f.b2 /= a0, f.a1 /= a0, f.a2 /= a0;
        return f;
    }
    double operator()(double x) {
        // Direct form I: each output comes from the current input, the two previous inputs and the
        // two previous outputs.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The result is truncated; for example, 0.35 s at 22050 Hz is 7717.5 frames, which becomes 7717.
int Frames(double seconds, int rate) { return int(seconds * rate); }

// A swept sine: kicks and toms fall from `from` to `to` Hz.
Wave Drop(double from, double to, double sweep, double decay, double seconds, int rate) {
    Wave w(size_t(Frames(seconds, rate)));
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // The frequency decays exponentially from `from` toward `to` with time constant `sweep`.
        // With 160 to 50 Hz and a sweep of 0.03, it is 50 + 110/e, about 90 Hz, at t = 0.03.
        const double f = to + (from - to) * std::exp(-t / sweep);
        // The phase is accumulated step by step rather than computed as f*t, because f changes
        // over time and f*t would not produce the swept pitch.
        phase += 2 * kPi * f / rate;
        w[i] = std::sin(phase) * std::exp(-t / decay);
    }
    return w;
}

// Noise through a filter, shaped by attack and decay.
Wave Hiss(uint32_t seed, int kind, double hz, double q, double attack, double decay, double seconds, int rate) {
    Wave w(size_t(Frames(seconds, rate)));
    Noise noise{seed};
    Biquad f = Biquad::Make(kind, hz, q, rate);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // A linear rise over `attack` seconds is followed by exponential decay; an attack of 0
        // skips the rise and so avoids dividing by zero.
        const double env = (attack > 0 ? std::min(1.0, t / attack) : 1.0) * std::exp(-t / decay);
        w[i] = f(noise()) * env;
    }
    return w;
}

void Add(Wave& to, const Wave& from, double gain) {
    // The destination grows with zeros so a longer layer is not cut off; samples past the end of
    // `from` are left unchanged.
    if (to.size() < from.size()) to.resize(from.size(), 0.0);
    for (size_t i = 0; i < from.size(); ++i) to[i] += from[i] * gain;
}

Wave Clap(uint32_t seed, double hz, double tail, int rate) {
    Wave w(size_t(Frames(0.3, rate)));
    Noise noise{seed};
    Biquad f = Biquad::Make(2, hz, 1.2, rate);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // Three quick slaps, then the room.
        double env = std::exp(-t / tail) * 0.6;
        // Each slap restarts a 6 ms decay, at 0, 11 and 22 ms. The max keeps the loudest of the
        // slaps and the room tail (0.6 scale), so the envelope never falls below the tail.
        for (double start : {0.0, 0.011, 0.022}) {
            if (t >= start) env = std::max(env, std::exp(-(t - start) / 0.006));
        }
        w[i] = f(noise()) * env;
    }
    return w;
}

// A metallic bell: two detuned square-ish tones through a band-pass.
Wave Cowbell(int rate) {
    Wave w(size_t(Frames(0.25, rate)));
    Biquad f = Biquad::Make(2, 800, 1.5, rate);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // Each tanh(3 sin) squares off its tone; the 540 Hz and 800 Hz tones are summed before the
        // 800 Hz band-pass.
        const double tone = std::tanh(3 * std::sin(2 * kPi * 540 * t)) + std::tanh(3 * std::sin(2 * kPi * 800 * t));
        w[i] = f(tone) * std::exp(-t / 0.06);
    }
    return w;
}

// Additive tone: partial n at n * f with level(n) and its own decay time.
template <class Level, class Decay>
Wave Partials(double f, double seconds, double attack, Level level, Decay decay, int rate) {
    Wave w(size_t(Frames(seconds, rate)), 0.0);
    // Partials are added only while n*f stays below kPartialLimit. At C2 (about 65.4 Hz) that
    // allows n up to 42, and at C4 (about 261.6 Hz) n up to 10.
    for (int n = 1; n * f < kPartialLimit; ++n) {
        const double a = level(n), d = decay(n);
        // Zero-level partials are skipped, which is how the odd-only and single-partial level
        // lambdas drop harmonics without wasting work.
        if (a == 0) continue;
        for (size_t i = 0; i < w.size(); ++i) {
            const double t = double(i) / rate;
            w[i] += a * std::sin(2 * kPi * n * f * t) * std::exp(-t / d);
        }
    }
    // The attack is applied after summing, as a linear ramp over `attack` seconds; the loop
    // condition skips it entirely when attack is 0.
    for (size_t i = 0; i < w.size() && attack > 0; ++i) w[i] *= std::min(1.0, double(i) / rate / attack);
    return w;
}

// Two-operator FM: the modulator's depth falls away, so the tone mellows.
Wave Fm(double f, double ratio, double depth, double depthDecay, double decay, double seconds, int rate) {
    Wave w(size_t(Frames(seconds, rate)));
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // The modulation index starts at depth + 0.3 and falls toward 0.3 with time constant
        // depthDecay, so the tone loses brightness but never becomes a pure sine.
        const double index = depth * std::exp(-t / depthDecay) + 0.3;
        const double attack = std::min(1.0, t / 0.003);
        w[i] = attack * std::exp(-t / decay) * std::sin(2 * kPi * f * t + index * std::sin(2 * kPi * f * ratio * t));
    }
    return w;
}

// A square lead with a vibrato that sets in late, as a player's would.
Wave SquareLead(double f, int rate) {
    Wave w(size_t(Frames(0.6, rate)));
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // The vibrato depth is 0 until 0.15 s and ramps to its full ±0.4% by 0.25 s, at a rate of
        // 5.5 Hz.
        const double vibrato = 1.0 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.15) / 0.1)) * std::sin(2 * kPi * 5.5 * t);
        phase += 2 * kPi * f * vibrato / rate;
        double v = 0;
        // Summing odd harmonics at level 1/n gives a band-limited square wave; at C4 this uses n =
        // 1, 3, 5, 7 and 9.
        for (int n = 1; n * f < kPartialLimit; n += 2) v += std::sin(n * phase) / n;
        // A 5 ms attack is followed by a decay from full level toward a floor of 0.35.
        w[i] = v * std::min(1.0, t / 0.005) * (0.35 + 0.65 * std::exp(-t / 0.25));
    }
    return w;
}

Wave Flute(double f, int rate) {
    Wave w(size_t(Frames(0.6, rate)));
    // The fixed seed 77 makes the breath noise the same on every run; that noise is band-passed at
    // twice the pitch.
    Noise noise{77};
    Biquad breath = Biquad::Make(2, f * 2, 2.0, rate);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double p = 2 * kPi * f * t;
        const double tone = std::sin(p) + 0.25 * std::sin(2 * p) + 0.08 * std::sin(3 * p);
        w[i] = (tone + 0.15 * breath(noise())) * std::min(1.0, t / 0.03) * std::exp(-t / 0.5);
    }
    return w;
}

// Peak to `peak`, with a short fade so a sample never ends in a click.
std::vector<int16_t> Finish(Wave w, double peak, int rate) {
    double top = 0;
    for (double v : w) top = std::max(top, std::fabs(v));
    // A silent wave gets a gain of 0 instead of causing a division by zero.
    const double gain = top > 0 ? peak / top : 0.0;
    // The last 10 ms fade out. At 22050 Hz this is 220 frames, and the final frame is scaled by
    // 1/220.
    const size_t fade = size_t(Frames(0.01, rate));
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        double v = w[i] * gain;
        const size_t left = w.size() - i;
        if (left < fade) v *= double(left) / double(fade);
        // The value is clamped before it is scaled so the rounded result stays within int16; for
        // example, a peak of 0.9 becomes about 29490.
        out[i] = int16_t(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
}

void PutLe(std::vector<uint8_t>& s, uint32_t v, int bytes) {
    // The low byte is written first, as RIFF requires.
    for (int i = 0; i < bytes; ++i) s.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<MusicSampleFile> SynthesiseMusicSamples() {
    // Drums and pitched samples use separate rates, and each file records its own rate so its WAV
    // header can be written.
    const int dr = kDrumRate, pr = kPitchedRate;
    std::vector<MusicSampleFile> files;
    auto drum = [&](const std::string& name, Wave w, double peak) {
        files.push_back({name, dr, Finish(std::move(w), peak, dr)});
    };
    // Every pitched sample is normalised to a peak of 0.7, while each drum is given its own peak.
    auto pitched = [&](const std::string& name, Wave w) { files.push_back({name, pr, Finish(std::move(w), 0.7, pr)}); };

    // Kit 1: a tight electronic kit.
    {
        Wave kick = Drop(160, 50, 0.03, 0.18, 0.35, dr);
        // The kick is a 160 Hz to 50 Hz drop plus a 20 ms high-passed click mixed in at half
        // level.
        Add(kick, Hiss(11, 1, 3000, 0.7, 0, 0.004, 0.02, dr), 0.5);
        drum("d1-1.wav", kick, 0.9);
        Wave snare = Drop(220, 180, 0.02, 0.06, 0.25, dr);
        Add(snare, Hiss(12, 1, 1500, 0.7, 0, 0.07, 0.25, dr), 1.2);
        drum("d1-2.wav", snare, 0.8);
        drum("d1-3.wav", Hiss(13, 1, 7000, 0.8, 0, 0.025, 0.08, dr), 0.45);
        drum("d1-4.wav", Hiss(14, 1, 6000, 0.8, 0, 0.18, 0.45, dr), 0.45);
        drum("d1-5.wav", Clap(15, 1200, 0.07, dr), 0.7);
        drum("d1-6.wav", Drop(130, 90, 0.05, 0.22, 0.45, dr), 0.8);
        drum("d1-7.wav", Drop(200, 150, 0.05, 0.18, 0.4, dr), 0.8);
        // The rim sound mixes two almost fixed high tones.
        Wave rim = Drop(1700, 1600, 0.01, 0.012, 0.06, dr);
        Add(rim, Drop(820, 800, 0.01, 0.02, 0.06, dr), 0.6);
        drum("d1-8.wav", rim, 0.6);
    }
    // Kit 2: rounder, with a shaker and a cowbell.
    {
        drum("d2-1.wav", Drop(110, 45, 0.05, 0.35, 0.6, dr), 0.9);
        Wave snare = Hiss(21, 2, 2500, 0.6, 0.002, 0.12, 0.3, dr);
        Add(snare, Drop(330, 300, 0.01, 0.03, 0.1, dr), 0.4);
        drum("d2-2.wav", snare, 0.7);
        drum("d2-3.wav", Hiss(23, 2, 6500, 1.5, 0.02, 0.03, 0.12, dr), 0.4);
        drum("d2-4.wav", Hiss(24, 1, 8000, 0.8, 0, 0.015, 0.05, dr), 0.4);
        drum("d2-5.wav", Clap(25, 900, 0.12, dr), 0.65);
        drum("d2-6.wav", Drop(100, 70, 0.06, 0.3, 0.5, dr), 0.8);
        drum("d2-7.wav", Drop(150, 110, 0.06, 0.25, 0.45, dr), 0.8);
        drum("d2-8.wav", Cowbell(dr), 0.5);
    }
    // Bass at C2.
    pitched("bass1.wav", Partials(kC2, 0.7, 0.003, [](int n) { return 1.0 / n; },
                                  [](int n) { return 0.5 / (1.0 + 0.6 * n); }, pr));
    // FM with a ratio of 1; the index starts at 2.8 and settles toward 0.3 with a time constant of
    // 0.08 s.
    pitched("bass2.wav", Fm(kC2, 1.0, 2.5, 0.08, 0.35, 0.7, pr));
    // Uses odd harmonics only.
    pitched("bass3.wav", Partials(kC2, 0.5, 0.004, [](int n) { return n % 2 ? 1.0 / n : 0.0; },
                                  [](int n) { return 0.3 / (1.0 + 0.3 * n); }, pr));
    // Leads at C4.
    pitched("lead1.wav", SquareLead(kC4, pr));
    pitched("lead2.wav", Fm(kC4, 1.0, 1.8, 0.25, 0.6, 0.8, pr));
    pitched("lead3.wav", Flute(kC4, pr));
    // Accompaniment at C4: organ, marimba, harp.
    pitched("accompany1.wav", Partials(kC4, 0.6, 0.01, [](int n) { return n <= 4 ? 0.6 / n : 0.0; },
                                       [](int) { return 0.5; }, pr));
    {
        // The marimba is a single fundamental plus a quickly decaying partial at four times the
        // pitch.
        Wave marimba = Partials(kC4, 0.5, 0.002, [](int n) { return n == 1 ? 1.0 : 0.0; },
                                [](int) { return 0.3; }, pr);
        Add(marimba, Partials(kC4 * 4, 0.5, 0.001, [](int n) { return n == 1 ? 0.3 : 0.0; },
                              [](int) { return 0.04; }, pr), 1.0);
        pitched("accompany2.wav", marimba);
    }
    // Partial levels fall as n^-1.5, and higher partials die faster, with a decay time of 0.6/n
    // seconds.
    pitched("accompany3.wav", Partials(kC4, 0.8, 0.002, [](int n) { return 1.0 / std::pow(n, 1.5); },
                                       [](int n) { return 0.6 / n; }, pr));
    return files;
}

std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> s;
    // Each 16-bit mono sample takes two bytes.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    s.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) s.push_back(uint8_t(c));
    // The RIFF size counts everything after the first 8 bytes: 36 header bytes plus the data.
    PutLe(s, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) s.push_back(uint8_t(c));
    PutLe(s, 16, 4);
    PutLe(s, 1, 2);  // PCM
    PutLe(s, 1, 2);  // mono
    PutLe(s, uint32_t(rate), 4);
    // The byte rate is the sample rate times 2 bytes per frame; the block align of 2 and 16 bits
    // per sample follow.
    PutLe(s, uint32_t(rate * 2), 4);
    PutLe(s, 2, 2);
    PutLe(s, 16, 2);
    for (char c : std::string("data")) s.push_back(uint8_t(c));
    PutLe(s, dataBytes, 4);
    // Casting to uint16_t keeps the two's-complement bits for the little-endian write.
    for (int16_t v : samples) PutLe(s, uint16_t(v), 2);
    return s;
}

}  // namespace wf::tools
