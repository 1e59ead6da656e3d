// The sequencer against the headless back end: step timing, progressions
// and chord changes, phases and early entries, stretching, determinism, the
// volume settings, rest chords, and the tracks that must stay silent when
// the music data are incomplete.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/state.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "core/settings.h"
#include "platform/testing.h"
#include "tests/audio/wav_bytes.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using plat::AudioCall;
using plat::AudioOp;

// Gives each test a headless back end with effects, music and settings reset, and a scratch folder
// whose music/ subfolder holds two full drum kits and one sample each for bass, lead and
// accompany. The helpers below read the back end's log of audio calls, so tests clear that log
// before the step they inspect.
class Sequencer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartHeadless());
        ResetEffects();
        ResetMusic();
        SetDefaultSettings();
        dir = test::ScratchDir("sequencer");
        fs::create_directories(dir / "music");
        // Long samples, so a note still plays when the next one replaces it.
        for (int n = 1; n <= 8; ++n) {
            Put("d1-" + std::to_string(n) + ".wav");
            Put("d2-" + std::to_string(n) + ".wav");
        }
        for (const char* kind : {"bass", "lead", "accompany"}) Put(std::string(kind) + "1.wav");
        ASSERT_TRUE(plat::ChangeDir(dir.string()));
        // The working directory is switched first so the loader finds the files just written under
        // music/.
        LoadMusicSamples();
        // The log starts empty, so a test sees only the calls it provokes.
        plat::ClearAudioCalls();
    }
    void TearDown() override {
        // Music is reset while the back end still runs, before Stop shuts it down.
        ResetMusic();
        ResetEffects();
        plat::Stop();
        fs::remove_all(dir);
    }
    void Put(const std::string& name) { test::WriteBytes(dir / "music" / name, test::ToneWav(3000)); }
    // StartMusic("t", ...) reads this file: the name given to StartMusic is the .ini file's base
    // name.
    void Patterns(const std::string& text) { test::WriteBytes(dir / "music" / "t.ini", text); }

    // Moves the clock on until the sequencer plays its next step.
    void Step() {
        // Both counters are kept because a step from 63 wraps StepInBar to 0 and moves BarsPlayed
        // instead. 100000 one-millisecond sleeps bound the wait, so a stalled sequencer fails the
        // test rather than hanging it.
        const int bars = Music.BarsPlayed, step = Music.StepInBar;
        for (int i = 0; i < 100000; ++i) {
            plat::SleepMs(1);
            UpdateMusic();
            if (Music.BarsPlayed != bars || Music.StepInBar != step) return;
        }
        FAIL() << "no step came";
    }
    void UnmuteAll() {
        // Clears every entry up to MusicTrackEntries, not only MusicTracks, so no track rests in
        // the current bar.
        for (int t = 0; t < MusicTrackEntries; ++t) Music.MuteNow[t] = 0;
    }
    // The rates set on `track`'s channel by the calls since the last clear.
    std::vector<float> RatesOn(int track) {
        std::vector<float> rates;
        for (const AudioCall& c : plat::AudioCalls()) {
            // Matching uses the track's channel at the time of reading, so calls on a channel the
            // track no longer holds are not counted.
            if (c.op == AudioOp::SetRate && c.channel == ChannelTable[track]) rates.push_back(c.value);
        }
        return rates;
    }
    bool Cued(int track) {
        for (const AudioCall& c : plat::AudioCalls()) {
            // A channel of 0 is excluded because silent tracks keep 0 in ChannelTable.
            if (c.op == AudioOp::CueSound && c.channel == ChannelTable[track] && c.channel != 0) return true;
        }
        return false;
    }
    fs::path dir;
};

// Every track with one note per step, played as written.
const char* const kEveryStep =
    "[DRUMS\nSTRETCH = FALSE\n\"1\"\n[BASS\nSTRETCH = FALSE\n\"q\"\n"
    "[MELODY\nSTRETCH = FALSE\n\"q\"\n[ACCOMPANY\nSTRETCH = FALSE\n\"q\"\n";

TEST_F(Sequencer, FirstStepComes250msAfterTheStartThenEveryHalfPeriod) {
    Patterns(std::string(kEveryStep) + "[CHORDS\n\"qqqq\"\n");
    // A step's own channel calls read the clock several times, so steps that
    // short are covered by the period check only.
    for (int period : {40, 100, 260, 1000, 1, 0, -40}) {
        SCOPED_TRACE(period);
        const uint32_t before = plat::ClockMs();
        StartMusic("t", 3, period);
        ASSERT_EQ(Music.MusicPlaying, 1);
        const uint32_t step = uint32_t(period / 2 > 0 ? period / 2 : 1);
        EXPECT_EQ(Music.StepPeriod, step);
        uint32_t due = Music.NextStepTime;
        // The first step is due 250 ms after the clock read before StartMusic, with up to 4 ms
        // allowed for the clock reads inside the start.
        EXPECT_GE(due - before, 250u);
        EXPECT_LE(due - before, 254u);
        // Steps shorter than 20 ms are checked only through StepPeriod, as the comment above
        // explains.
        for (int k = 0; k < 5 && step >= 20; ++k) {
            const int stepBefore = Music.StepInBar;
            uint32_t at = 0;
            for (int i = 0; i < 5000 && Music.StepInBar == stepBefore; ++i) {
                at = plat::ClockMs();
                UpdateMusic();
            }
            ASSERT_NE(Music.StepInBar, stepBefore);
            // UpdateMusic read at + 1: strictly past due; the round before read at - 1.
            EXPECT_GE(at, due);
            EXPECT_LE(at, due + 1);
            due += step;
            // The next due time is the previous one plus StepPeriod, not the firing time plus the
            // period, so lateness does not pile up over the steps.
            EXPECT_EQ(Music.NextStepTime, due);
        }
    }
}

TEST_F(Sequencer, EightChordCharactersMakeTwoBarProgressionsChangingEvery16Steps) {
    // Eight chord characters give a two-bar progression: each character covers 16 steps.
    Patterns(std::string(kEveryStep) + "[CHORDS\n\"qwertyui\"\n");
    StartMusic("t", 11, 260);
    UnmuteAll();
    const std::string chords = "qwertyui";
    for (int s = 0; s < 128; ++s) {
        plat::ClearAudioCalls();
        Step();
        EXPECT_EQ(Music.BarInProgression, 1 + s / 64) << s;
        const std::vector<float> rates = RatesOn(2);  // the bass plays "q": its rate is the root
        ASSERT_EQ(rates.size(), 1u) << s;
        // The bass plays "q", whose factor is 1, so its rate equals the root. At step 70, for
        // example, the root is chords[70 / 16] = 't', so the rate is 1.498.
        EXPECT_EQ(rates[0], NoteFactor(chords[size_t(s / 16)])) << s;
    }
    Step();
    EXPECT_EQ(Music.BarInProgression, 1);  // a new progression
    EXPECT_EQ(Music.BarsPlayed, 2);
}

TEST_F(Sequencer, PhasesMarkTheLastSixteenAndEightStepsOfAProgression) {
    struct Case {
        const char* chords;
        int bar, step, phase;
    } cases[] = {
        {"qqqq", 1, 0, 0},        {"qqqq", 1, 47, 0},       {"qqqq", 1, 48, 1},  {"qqqq", 1, 55, 1},
        {"qqqq", 1, 56, 2},       {"qqqq", 1, 63, 2},       {"qqqqqqqq", 1, 63, 0}, {"qqqqqqqq", 2, 47, 0},
        {"qqqqqqqq", 2, 48, 1},   {"qqqqqqqq", 2, 56, 2},   {"qqqqqq", 1, 63, 0},   {"qqqqqq", 1, 56, 0},
        {"qqqqqqqqqqqqqqqq", 4, 48, 1}, {"qqqqqqqqqqqqqqqq", 3, 63, 0},
    };
    // MusicPhase is judged from ChordLine, BarInProgression and StepInBar set by hand, without
    // running the sequencer.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chords) + " bar " + std::to_string(c.bar) + " step " + std::to_string(c.step));
        Music.ChordLine = c.chords;
        Music.BarInProgression = c.bar;
        Music.StepInBar = c.step;
        EXPECT_EQ(MusicPhase(), c.phase);
    }
}

TEST_F(Sequencer, ARestingTrackComesBackEarlyByItsEntryLead) {
    Patterns(std::string(kEveryStep) + "[CHORDS\n\"qqqq\"\n");
    // With a lead of 1 the track enters at phase 1, from step 48; with a lead of 2 it enters at
    // phase 2, from step 56.
    for (int lead : {1, 2}) {
        SCOPED_TRACE(lead);
        StartMusic("t", 5, 260);
        UnmuteAll();
        Music.MuteNow[3] = 1;
        Music.MuteNext[3] = 0;
        Music.EntryLead[3] = lead;
        // Track 4 rests in this bar and the next, so a lead never brings it in early.
        Music.MuteNext[4] = 1;  // resting now and next: never heard
        Music.MuteNow[4] = 1;
        for (int s = 0; s < 64; ++s) {
            plat::ClearAudioCalls();
            Step();
            const bool early = lead == 1 ? s >= 48 : s >= 56;
            EXPECT_EQ(Cued(3), early) << s;
            EXPECT_FALSE(Cued(4)) << s;
            EXPECT_TRUE(Cued(2)) << s;
        }
    }
}

// Six characters yield no phases here, so no track enters early.
TEST_F(Sequencer, SixChordCharactersMakeOneBarProgressionsWithoutEarlyEntries) {
    Patterns(std::string(kEveryStep) + "[CHORDS\n\"qwerty\"\n");
    StartMusic("t", 8, 260);
    for (int s = 0; s < 3 * 64; ++s) {
        plat::ClearAudioCalls();
        Step();
        EXPECT_EQ(Music.BarInProgression, 1) << s;
        EXPECT_EQ(MusicPhase(), 0) << s;
        for (int t = 0; t < MusicTracks; ++t) {
            // Heard exactly when not resting: nobody enters early.
            EXPECT_EQ(Cued(t), Music.MuteNow[t] == 0) << "step " << s << " track " << t;
        }
    }
}

TEST_F(Sequencer, StretchModesGiveTheirLengths) {
    // The patterns are parsed directly, and each case then overrides the section's StretchMode by
    // hand.
    ParsePatterns("[DRUMS\n\"123\"\n[CHORDS\n\"qqqq\"\n[BASS\nSTRETCH = FALSE\n\"qwe\"\n[MELODY\nSTRETCH = RANDOM\n"
                  "\"qwe\"\n[ACCOMPANY\nSTRETCH = RANDOM+\n\"qwe\"\n");
    struct Case {
        int section;
        int mode;
        std::set<size_t> lengths;
    } cases[] = {
        {SectionDrums, -1, {6}},   {SectionBass, 0, {3}},  {SectionMelody, 1, {3, 6}},
        {SectionAccompany, 2, {3, 6, 12}}, {SectionBass, -2, {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StretchMode[c.section] = c.mode;
        std::set<size_t> seen;
        for (int bars = 0; bars < 60; ++bars) {
            // Each BarsPlayed value gives the pick different input, so within 60 bars a random
            // mode must reach every length in its set.
            Music.BarsPlayed = bars;
            const PickedPattern p = PickPattern(c.section, 13);
            seen.insert(p.Length());
            std::string spelled;
            for (size_t i = 0; i < p.Length(); ++i) spelled += p.At(i);
            // Stretch 2 puts one blank after each character, so "qwe" becomes "q w e ". Stretch 4
            // puts three blanks after each. The drum case always doubles, because mode -1 gives
            // only length 6.
            const std::string want = p.stretch == 1 ? "qwe" : p.stretch == 2 ? (c.section == SectionDrums ? "1 2 3 " : "q w e ")
                                                                             : "q   w   e   ";
            EXPECT_EQ(spelled, want);
        }
        EXPECT_EQ(seen, c.lengths);
    }
}

TEST_F(Sequencer, TheSameNameAndSeedPlayTheSameNotesAndAnotherSeedDoesNot) {
    // Extra instrument files give the picker choices beyond instrument 1, so a seed can change
    // which sound is cued.
    Put("bass2.wav");
    Put("lead3.wav");
    Patterns("[DRUMS\n\"1 2 3 4 \"\n\"5 6 7 8 \"\n\"1  1 2  2\"\n[CHORDS\n\"qert\"\n\"qqrrttqq\"\n"
             "[BASS\n\"q t i\"\n\"qqq \"\n[MELODY\nSTRETCH = RANDOM+\n\"ewq\"\n\"tyi \"\n"
             "[ACCOMPANY\n\"qe\"\n\"et \"\n");
    LoadMusicSamples();
    auto play = [&](int seed) {
        // Every run starts from fully reset state and reloaded samples, so only the seed differs
        // between runs.
        ResetAll();
        ResetEffects();
        ResetMusic();
        LoadMusicSamples();
        plat::ClearAudioCalls();
        StartMusic("t", seed, 200);
        for (int s = 0; s < 64 * 6; ++s) Step();
        std::vector<std::pair<int, float>> notes;  // the sound cued or rate set, in order
        for (const AudioCall& c : plat::AudioCalls()) {
            // Cues and rates are kept in one ordered list, so both the choice of sound and the
            // pitch sequence must repeat.
            if (c.op == AudioOp::CueSound) notes.emplace_back(c.sound, -1.0f);
            if (c.op == AudioOp::SetRate) notes.emplace_back(0, c.value);
        }
        return notes;
    };
    const auto first = play(77);
    EXPECT_GT(first.size(), 200u);
    EXPECT_EQ(play(77), first);
    EXPECT_NE(play(78), first);
    EXPECT_EQ(play(-5), play(-5));  // negative seeds wrap in 32 bits, no overflow
}

TEST_F(Sequencer, MusicAtZeroSetsEveryTrackSilentWhileStepsGoOn) {
    Patterns(std::string(kEveryStep) + "[CHORDS\n\"qqqq\"\n");
    struct Case {
        int music, master;
        float full, half;
    } cases[] = {{0, 100, 0.0f, 0.0f}, {50, 50, 0.25f, 0.125f}, {100, 100, 1.0f, 0.5f}, {100, 0, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        Settings[SET_MUSIC] = c.music;
        Settings[SET_MASTER] = c.master;
        StartMusic("t", 2, 260);
        UnmuteAll();
        plat::ClearAudioCalls();
        for (int s = 0; s < 70; ++s) Step();
        // After 70 steps one bar has passed even at zero volume: silence does not stop the
        // sequencer.
        EXPECT_EQ(Music.BarsPlayed, 1);
        int volumes = 0;
        for (const AudioCall& c2 : plat::AudioCalls()) {
            if (c2.op != AudioOp::SetVolume) continue;
            ++volumes;
            EXPECT_EQ(c2.value, c2.sound == MusicSamples[AccompanyBase + 1] ? c.half : c.full);
        }
        EXPECT_GE(volumes, 5);
        StopMusic();
    }
}

TEST_F(Sequencer, ARestChordCuesNotesAtRateZero) {
    // 'z' has factor 0 and '-', 'a' and 'K' are not note keys, so all four spaces are rests, and
    // so are these chord lines.
    for (const char* chords : {"\"    \"", "\"zzzz\"", "\"a-zK\"", "\"q\""}) {
        SCOPED_TRACE(chords);
        Patterns(std::string(kEveryStep) + "[CHORDS\n" + chords + "\n");
        StartMusic("t", 4, 260);
        UnmuteAll();
        // "q" as a one-character line: only its first quarter has a chord.
        const bool lastRooted = std::string(chords) == "\"q\"";
        for (int s = 0; s < 64; ++s) {
            plat::ClearAudioCalls();
            Step();
            for (int track = 2; track < MusicTracks; ++track) {
                const std::vector<float> rates = RatesOn(track);
                ASSERT_EQ(rates.size(), 1u);
                // The first quarter of a one-character line holds 'q', factor 1. Every later step
                // has no chord and plays at rate 0.
                EXPECT_EQ(rates[0], lastRooted && s < 16 ? 1.0f : 0.0f) << s;
            }
        }
    }
}

TEST_F(Sequencer, IncompleteMusicDataLeaveTracksSilentAndNothingIsReadOutside) {
    struct Case {
        const char* name;
        const char* text;
        bool removeInstruments;
        std::set<int> heard;  // tracks that must sound at some step
    } cases[] = {
        {"only drums", "[DRUMS\nSTRETCH = FALSE\n\"1\"\n", false, {0, 1}},
        {"no instruments", kEveryStep, true, {0, 1}},
        {"empty patterns", "[DRUMS\n\"\"\n[BASS\n\"\"\n[MELODY\n\"\"\n[ACCOMPANY\n\"\"\n[CHORDS\n\"\"\n", false, {}},
        {"rests only", "[DRUMS\n\"   0 9 x\"\n[BASS\n\" \"\n[MELODY\n\"    \"\n[ACCOMPANY\n\"  \"\n[CHORDS\n\"qqqq\"\n",
         false, {}},
        {"missing drum samples", "[DRUMS\nSTRETCH = FALSE\n\"12\"\n", false, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        ResetEffects();
        ResetMusic();
        // A reload by itself keeps the counts and slots of kinds that have no files, so this case
        // relies on the ResetMusic call above to empty them.
        if (c.removeInstruments) {
            for (const char* f : {"bass1.wav", "lead1.wav", "accompany1.wav"}) fs::remove(dir / "music" / f);
        }
        LoadMusicSamples();
        // Slots 2 and 12 are cleared after loading, so in pattern "12" the '1' still sounds while
        // the '2' meets empty slots.
        if (std::string(c.name) == "missing drum samples") MusicSamples[2] = MusicSamples[12] = 0;
        Patterns(c.text);
        StartMusic("t", 9, 100);
        ASSERT_EQ(Music.MusicPlaying, 1);
        std::set<int> heard;
        std::set<plat::SoundId> sounds;
        for (int s = 0; s < 64 * 4; ++s) {
            plat::ClearAudioCalls();
            // Tracks are unmuted before every step, not once, so a rest chosen at a bar change
            // cannot hide a track that could sound.
            UnmuteAll();
            Step();
            for (int t = 0; t < MusicTracks; ++t) {
                if (Cued(t)) heard.insert(t);
            }
            for (const AudioCall& call : plat::AudioCalls()) {
                if (call.op == AudioOp::CueSound) sounds.insert(call.sound);
            }
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(sounds.count(0), 0u);  // an empty slot is never cued
        for (int t = 2; t < MusicTracks; ++t) {
            if (!c.heard.count(t)) {
                // A track that never sounded was never given a channel.
                EXPECT_EQ(ChannelTable[t], 0) << t;
            }
        }
        // The instrument files are written back so the next case starts from the full set.
        for (const char* f : {"bass1.wav", "lead1.wav", "accompany1.wav"}) Put(f);
    }
}

TEST_F(Sequencer, StopMusicSilencesTheTracksAndAMissingFileStartsNothing) {
    Patterns(std::string(kEveryStep) + "[CHORDS\n\"qqqq\"\n");
    StartMusic("t", 1, 260);
    UnmuteAll();
    for (int s = 0; s < 4; ++s) Step();
    ASSERT_NE(ChannelTable[0], 0);
    const plat::ChannelId drum = ChannelTable[0];
    StopMusic();
    EXPECT_EQ(Music.MusicPlaying, 0);
    // StopMusic clears the channel entries of the first 20 tracks, and the drum channel's sound
    // stops.
    for (int slot = 0; slot < 20; ++slot) EXPECT_EQ(ChannelTable[slot], 0);
    EXPECT_FALSE(plat::ChannelPlaying(drum));
    const int step = Music.StepInBar;
    // 5000 ms spans many 130 ms steps, so an unchanged StepInBar shows UpdateMusic does nothing
    // once the music is stopped.
    plat::SleepMs(5000);
    UpdateMusic();
    EXPECT_EQ(Music.StepInBar, step);

    StartMusic("nothing-here", 1, 260);
    EXPECT_EQ(Music.MusicPlaying, 0);
    // A start that finds no pattern file still empties the tables left from the earlier run.
    EXPECT_EQ(PatternCount[SectionDrums], 0);  // the tables are emptied all the same
}

}  // namespace
}  // namespace wf
