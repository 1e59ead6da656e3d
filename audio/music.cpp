// The sequencer: bars of 64 steps, progressions that follow one chord line,
// and fresh patterns, instruments and arrangement per progression. Every
// choice reseeds the music's generator from the seed and the bar counters,
// so one seed always gives the same piece. Seed arithmetic is done unsigned:
// it wraps in 32 bits as the design asks, without signed overflow.
#include "audio/music.h"

#include <cstdint>

#include "audio/effects.h"
#include "core/settings.h"

namespace wf {

MusicState Music;

namespace {

// splitmix64: small, fast and well mixed from any seed, including 0.
uint64_t g_randomState = 0;

uint64_t NextRandom() {
    uint64_t z = (g_randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The seed of a bar's choices: MusicSeed * 1024 + the counters + salt, in 32 bits.
uint32_t BarSeed(int salt) {
    return (uint32_t(Music.MusicSeed) << 10) + uint32_t(Music.BarInProgression) + uint32_t(Music.BarsPlayed) +
           uint32_t(salt);
}

// Music x Master is formed in integers (wide enough for any settings file)
// and only then divided.
float MusicVolume(float divisor) {
    const int64_t product = int64_t(Settings[SET_MUSIC]) * int64_t(Settings[SET_MASTER]);
    return float(product) / 100.0f / divisor;
}

constexpr int kSampleBase[MusicTracks] = {0, DrumSet2Base, BassBase, LeadBase, AccompanyBase};

// Pattern choice shared by chords and tracks: the generator is seeded, run
// on by the bar count (so consecutive progressions differ even when the
// seed sum repeats), and asked for a pattern number. 0 when the section has none.
int DrawPatternNumber(int section, int salt) {
    MusicSeedRandom(BarSeed(salt));
    const int64_t discard = int64_t(Music.BarsPlayed) * 4 + salt;
    for (int64_t i = 0; i < discard; ++i) NextRandom();
    const int count = PatternCount[section];
    return count > 0 ? MusicRand(1, count) : 0;
}

void SoundTrack(int track, float cell, float root) {
    int slotIndex;
    if (track < 2) {
        const int v = int(cell);
        if (v < 1 || v > 8) return;
        slotIndex = kSampleBase[track] + v;
    } else {
        if (cell == 0.0f) return;
        const int instrument = Music.InstrumentChoice[track - 2];
        if (instrument < 1 || instrument > MusicInstrumentsMax) return;
        slotIndex = kSampleBase[track] + instrument;
    }
    const plat::SoundId sample = MusicSamples[slotIndex];
    if (sample == 0) return;  // a gap in the samples is a silent hit

    plat::ChannelId& slot = ChannelTable[track];
    if (slot != 0) {
        // A finished channel is given back too (it is silent either way), so
        // the channel records do not pile up over an endless piece.
        plat::ChannelPlaying(slot);
        plat::StopChannel(slot);
        slot = 0;
    }
    slot = plat::AllocChannel();
    plat::CueSound(sample, slot);
    if (slot == 0) return;
    const float spread = Music.StereoSpread;
    switch (track) {
        case 0: plat::SetChannelPan(slot, spread); break;
        case 1: plat::SetChannelPan(slot, -spread); break;
        case 2: plat::SetChannelPan(slot, -spread); break;
        case 4: plat::SetChannelPan(slot, spread); break;
        default: break;
    }
    if (track >= 2) plat::SetChannelRate(slot, cell * root);
    plat::SetChannelVolume(slot, MusicVolume(track == 4 ? 200.0f : 100.0f));
    plat::ResumeChannel(slot);
}

}  // namespace

void MusicSeedRandom(uint32_t seed) { g_randomState = seed; }

int MusicRand(int lo, int hi) {
    if (hi < lo) return lo;
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    return int(int64_t(lo) + int64_t(NextRandom() % span));
}

std::string_view PickChords(int salt) {
    const int k = DrawPatternNumber(SectionChords, salt);
    return k > 0 ? std::string_view(PatternTable[SectionChords * 1000 + k]) : std::string_view();
}

PickedPattern PickPattern(int section, int salt) {
    const int k = DrawPatternNumber(section, salt);
    PickedPattern picked;
    if (k > 0) picked.text = PatternTable[section * 1000 + k];
    const int r = MusicRand(0, 2);
    const int m = StretchMode[section];
    if ((m > 0 && r > 0) || m < 0) picked.stretch *= 2;
    if ((m == 2 && r == 2) || m == -2) picked.stretch *= 2;
    return picked;
}

void NextBar() {
    MusicSeedRandom(BarSeed(0));
    ++Music.BarsPlayed;
    ++Music.BarInProgression;
    const int L = int(Music.ChordLine.size());
    if (Music.BarInProgression > L / 4 || L == 0) {
        // With no instrument of a kind there is nothing to choose (and no
        // range 1..0 to ask for): that track stays silent.
        for (int i = 0; i < 3; ++i) {
            const int count = InstrumentCount[i + 1];
            Music.InstrumentChoice[i] = count >= 1 ? MusicRand(1, count) : 0;
        }
        Music.BarInProgression = 1;
        Music.ChordLine = PickChords(13);
        for (int t = 0; t < MusicTrackEntries; ++t) {
            Music.MuteNow[t] = Music.MuteNext[t];
            Music.MuteNext[t] = MusicRand(0, 1);
            Music.EntryLead[t] = MusicRand(1, 2);
        }
        if (Music.MuteNow[0] != 0 && Music.MuteNow[1] == 1) Music.MuteNow[MusicRand(0, 1)] = 0;
        if (Music.MuteNow[2] != 0 && Music.MuteNow[3] != 0) Music.MuteNow[MusicRand(2, 3)] = 0;
        Music.Track[0] = PickPattern(SectionDrums, 3);
        Music.Track[1] = PickPattern(SectionDrums, 7);
        Music.Track[2] = PickPattern(SectionBass, 13);
        Music.Track[3] = PickPattern(SectionMelody, 19);
        Music.Track[4] = PickPattern(SectionAccompany, 29);
    }
    // An empty pattern gives a row of rests: nothing is read outside a pattern.
    const size_t runOn = size_t(Music.BarInProgression - 1) * StepsPerBar;
    for (int track = 0; track < MusicTracks; ++track) {
        const PickedPattern& p = Music.Track[track];
        const size_t length = p.Length();
        for (int s = 0; s < StepsPerBar; ++s) {
            float cell = 0.0f;
            if (length > 0) {
                if (track < 2) {
                    const char c = p.At(size_t(s) % length);
                    cell = (c >= '0' && c <= '9') ? float(c - '0') : 0.0f;
                } else {
                    const char c = p.At((size_t(s) + runOn) % length);
                    cell = c == ' ' ? 0.0f : NoteFactor(c);
                }
            }
            Music.StepGrid[track][s] = cell;
        }
    }
}

int MusicPhase() {
    const int64_t L = int64_t(Music.ChordLine.size());
    const int64_t p8 = Music.StepInBar / 8 + int64_t(Music.BarInProgression - 1) * 8;
    const int64_t p16 = Music.StepInBar / 16 + int64_t(Music.BarInProgression - 1) * 4;
    if (p8 >= 2 * L - 1) return 2;
    if (p16 >= L - 1) return 1;
    return 0;
}

void StartMusic(const std::string& name, int seed, int period) {
    if (!LoadPatterns(name)) return;
    MusicSeedRandom(uint32_t(seed) << 10);
    if (seed == -1) {
        seed = int32_t(plat::ClockMs());
        MusicSeedRandom(uint32_t(seed) << 10);
    }
    const uint32_t now = plat::ClockMs();
    Music.MusicSeed = seed;
    Music.StereoSpread = 0.3f;
    Music.ChordLine = {};
    for (PickedPattern& p : Music.Track) p = PickedPattern{};
    Music.StepInBar = Music.BarInProgression = Music.BarsPlayed = -1;
    Music.NextStepTime = now;
    // A period below 2 would make steps of 0 ms, or a negative step that
    // reads as weeks; one step per frame is the fastest the music goes anyway.
    Music.StepPeriod = uint32_t(period / 2 > 0 ? period / 2 : 1);
    for (int t = 0; t < MusicTrackEntries; ++t) Music.MuteNext[t] = MusicRand(0, 1);
    NextBar();
    Music.NextStepTime = now + 250;
    Music.MusicPlaying = 1;
}

void StopMusic() {
    Music.MusicPlaying = 0;
    for (int slot = 0; slot < EffectPoolFirst; ++slot) {
        plat::ChannelId& c = ChannelTable[slot];
        // A finished channel is given back as well: emptying the slot alone
        // would leave its record behind at every game.
        if (c != 0) {
            plat::ChannelPlaying(c);
            plat::StopChannel(c);
        }
        c = 0;
    }
}

void SetMusicSpread(float x) { Music.StereoSpread = x; }

void UpdateMusic() {
    if (Music.MusicPlaying == 0) return;
    // Strictly later, and wrap-safe: the clock wraps at 2^32.
    if (int32_t(plat::ClockMs() - Music.NextStepTime) <= 0) return;
    Music.NextStepTime += Music.StepPeriod;
    if (++Music.StepInBar >= StepsPerBar) {
        Music.StepInBar = 0;
        NextBar();
    }
    const int phase = MusicPhase();
    const size_t p16 = size_t(Music.StepInBar / 16) + size_t(Music.BarInProgression - 1) * 4;
    const float root = p16 < Music.ChordLine.size() ? NoteFactor(Music.ChordLine[p16]) : 0.0f;
    for (int track = 0; track < MusicTracks; ++track) {
        const bool entersEarly =
            Music.MuteNext[track] == 0 &&
            ((phase == 1 && Music.EntryLead[track] == 1) || (phase == 2 && Music.EntryLead[track] >= 1));
        if (Music.MuteNow[track] == 1 && !entersEarly) continue;
        SoundTrack(track, Music.StepGrid[track][Music.StepInBar], root);
    }
}

void ResetMusic() {
    for (plat::SoundId& s : MusicSamples) s = 0;
    for (int& c : InstrumentCount) c = 0;
    ParsePatterns({});
    Music = MusicState{};
    g_randomState = 0;
}

}  // namespace wf
