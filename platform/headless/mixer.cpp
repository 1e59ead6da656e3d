// The software mixer behind headless runs that ask to hear themselves. It
// renders lazily: nothing happens until a channel is about to change (or the
// mix is finished), and then the interval since the last render is mixed
// with the channels as they were during it. Output frame n belongs to clock
// reading start + n * 1000 / 44100, so a run's timing is exact to the sample.
#include "platform/headless/mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf::plat::headless {

namespace {

struct MixState {
    bool on = false;
    std::string path;
    uint32_t startClock = 0;
    int64_t renderedFrames = 0;
    std::vector<float> out;                   // interleaved left, right
    std::vector<std::vector<int16_t>> copies; // SoundRec::mixCopy n is copies[n - 1]
};

MixState g_mix;

constexpr double kPi = 3.14159265358979323846;

void PutLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// One channel's contribution to frames [from, to) of the mix.
void MixChannel(ChannelRec& c, const SoundRec& s, const std::vector<int16_t>& pcm, int64_t from, int64_t to) {
    const int64_t frames = s.frames;
    if (frames <= 0 || s.channels < 1) return;
    const double step = double(c.rate) * double(s.sampleRate) / double(kMixRate);
    // Equal-power pan for mono sounds; stereo sounds play as recorded, as
    // OpenAL Soft plays them.
    double gl = c.volume, gr = c.volume;
    if (s.channels == 1) {
        const double angle = (double(c.pan) + 1.0) * kPi / 4.0;
        gl *= std::cos(angle);
        gr *= std::sin(angle);
    }
    double pos = c.mixFrame;
    float* out = g_mix.out.data();
    for (int64_t f = from; f < to; ++f) {
        if (pos >= double(frames)) {
            if (!s.loop) break;
            pos = std::fmod(pos, double(frames));
        }
        const int64_t i0 = int64_t(pos);
        const double frac = pos - double(i0);
        int64_t i1 = i0 + 1;
        if (i1 >= frames) i1 = s.loop ? 0 : i0;
        double l, r;
        if (s.channels == 1) {
            const double a = pcm[size_t(i0)], b = pcm[size_t(i1)];
            l = r = a + (b - a) * frac;
        } else {
            const double la = pcm[size_t(i0) * 2], lb = pcm[size_t(i1) * 2];
            const double ra = pcm[size_t(i0) * 2 + 1], rb = pcm[size_t(i1) * 2 + 1];
            l = la + (lb - la) * frac;
            r = ra + (rb - ra) * frac;
        }
        out[size_t(f) * 2] += float(l * gl / 32768.0);
        out[size_t(f) * 2 + 1] += float(r * gr / 32768.0);
        pos += step;
    }
    c.mixFrame = pos;
}

void RenderTo(int64_t target) {
    target = std::min(target, kMixMaxFrames);
    if (target <= g_mix.renderedFrames) return;
    g_mix.out.resize(size_t(target) * 2, 0.0f);
    for (ChannelRec& c : g_audio.channels) {
        if (!c.live || c.phase != ChannelPhase::Playing) continue;
        if (c.sound <= 0 || size_t(c.sound) > g_audio.sounds.size()) continue;
        const SoundRec& s = g_audio.sounds[size_t(c.sound) - 1];
        if (!s.live || s.mixCopy == 0 || s.mixCopy > g_mix.copies.size()) continue;
        MixChannel(c, s, g_mix.copies[s.mixCopy - 1], g_mix.renderedFrames, target);
    }
    g_mix.renderedFrames = target;
}

int64_t FrameAt(uint32_t clock) {
    // The clock wraps at 2^32; the difference does not.
    return int64_t(uint32_t(clock - g_mix.startClock)) * kMixRate / 1000;
}

}  // namespace

void StartMix(const std::string& path) {
    g_mix = MixState{};
    if (path.empty()) return;
    g_mix.on = true;
    // The program changes folder while it runs; the file stays where it was asked for.
    g_mix.path = path.front() == '/' ? path : CurrentDir() + "/" + path;
    g_mix.startClock = PeekClockMs();
}

bool Mixing() { return g_mix.on; }

void MixUpToNow() {
    if (g_mix.on) RenderTo(FrameAt(PeekClockMs()));
}

void DropMixSounds() {
    MixUpToNow();
    g_mix.copies.clear();
}

void KeepMixSamples(SoundRec& sound, const PcmSound& pcm) {
    sound.mixCopy = 0;
    if (!g_mix.on) return;
    g_mix.copies.push_back(pcm.samples);
    sound.mixCopy = g_mix.copies.size();
}

void DropMixSamples(SoundRec& sound) {
    if (sound.mixCopy != 0 && sound.mixCopy <= g_mix.copies.size()) {
        MixUpToNow();
        std::vector<int16_t>().swap(g_mix.copies[sound.mixCopy - 1]);
    }
    sound.mixCopy = 0;
}

std::string EncodeWav16(const int16_t* samples, size_t count, int channels, int rate) {
    const uint32_t dataBytes = uint32_t(count * 2);
    std::string s = "RIFF";
    PutLe(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    PutLe(s, 16, 4);
    PutLe(s, 1, 2);  // PCM
    PutLe(s, uint32_t(channels), 2);
    PutLe(s, uint32_t(rate), 4);
    PutLe(s, uint32_t(rate * channels * 2), 4);
    PutLe(s, uint32_t(channels * 2), 2);
    PutLe(s, 16, 2);
    s += "data";
    PutLe(s, dataBytes, 4);
    s.reserve(s.size() + dataBytes);
    for (size_t i = 0; i < count; ++i) PutLe(s, uint16_t(samples[i]), 2);
    return s;
}

bool FinishMix(int64_t lengthMs, std::string* why) {
    if (!g_mix.on) {
        if (why) *why = "no mix was asked for";
        return false;
    }
    MixUpToNow();
    int64_t frames = g_mix.renderedFrames;
    if (lengthMs >= 0) frames = std::min(lengthMs * kMixRate / 1000, kMixMaxFrames);
    std::vector<int16_t> pcm(size_t(frames) * 2, 0);
    const size_t have = std::min(pcm.size(), g_mix.out.size());
    for (size_t i = 0; i < have; ++i) {
        // Sums past full scale are clipped, as a sound card would.
        const float v = std::clamp(g_mix.out[i], -1.0f, 1.0f) * 32767.0f;
        pcm[i] = int16_t(std::lrint(v));
    }
    const std::string path = g_mix.path;
    g_mix = MixState{};
    return WriteFileAtomic(path, EncodeWav16(pcm.data(), pcm.size(), 2, kMixRate), why);
}

}  // namespace wf::plat::headless

namespace wf::plat {

bool FinishAudioMix(int64_t lengthMs, std::string* why) { return headless::FinishMix(lengthMs, why); }
void CancelAudioMix() { headless::StartMix(""); }

}  // namespace wf::plat
