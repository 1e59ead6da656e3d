// The software mixer and the offline renderer: channel semantics in the
// mix, renders of the title music (audible, unclipped, on the step rhythm,
// repeatable), pattern files that try to break the sequencer, and a
// sequencer step that allocates nothing once the music runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "app/state.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "audio/music_render.h"
#include "core/settings.h"
#include "platform/sound_decode.h"
#include "platform/testing.h"
#include "tests/audio/wav_bytes.h"
#include "tests/support/framework.h"
#include "tests/support/memory_probe.h"

// Counts every allocation of this test program, so a test can show that a
// stretch of work made none.
namespace {
std::atomic<long> g_allocations{0};
}
// GCC cannot see that these two are a pair and warns about free() on memory from operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace wf {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

plat::PcmSound Decode(const std::string& bytes) {
    plat::PcmSound pcm;
    std::string why;
    EXPECT_TRUE(plat::DecodeSound(bytes, pcm, why)) << why;
    return pcm;
}

// A WAV of `ms` at 8 kHz holding one value throughout.
std::string Flat(int ms, int16_t value) {
    test::WavSpec s;
    for (int i = 0; i < 8 * ms; ++i) test::PutLe(s.samples, uint16_t(value), 2);
    return test::MakeWav(s);
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::ScratchDir("mixer");
        out = dir / "mix.wav";
        plat::StartOptions options;
        options.backend = plat::Backend::Headless;
        options.mixAudioFile = out.string();
        ASSERT_TRUE(plat::Start(options)) << plat::LastError();
    }
    void TearDown() override {
        plat::Stop();
        fs::remove_all(dir);
    }
    plat::SoundId Load(const std::string& name, const std::string& bytes) {
        test::WriteBytes(dir / name, bytes);
        return plat::LoadSound((dir / name).string(), 0);
    }
    fs::path dir, out;
};

// Frame index of a clock reading (the mix began at clock 0).
size_t FrameOf(uint32_t ms) { return size_t(ms) * 44100 / 1000; }

TEST_F(Mixer, CueRatePanVolumeAndStopActFromTheirClockReading) {
    const plat::SoundId flat = Load("flat.wav", Flat(1000, 16384));
    ASSERT_NE(flat, 0);
    plat::SleepMs(100);
    const plat::ChannelId a = plat::AllocChannel();
    plat::CueSound(flat, a);
    plat::SetChannelVolume(a, 0.5f);
    plat::SetChannelPan(a, -1.0f);
    plat::SetChannelRate(a, 2.0f);  // the second's sound lasts half a second
    const uint32_t aStart = plat::ClockMs();
    plat::ResumeChannel(a);
    plat::SleepMs(900);
    const plat::ChannelId b = plat::AllocChannel();
    plat::CueSound(flat, b);
    plat::SetChannelPan(b, 1.0f);
    const uint32_t bStart = plat::ClockMs();
    plat::ResumeChannel(b);
    plat::SleepMs(200);
    const uint32_t bStop = plat::ClockMs();
    plat::StopChannel(b);
    plat::SleepMs(300);
    ASSERT_TRUE(plat::FinishAudioMix(2000));

    const plat::PcmSound pcm = Decode(ReadAll(out));
    ASSERT_EQ(pcm.channels, 2);
    ASSERT_EQ(pcm.sampleRate, 44100);
    ASSERT_EQ(pcm.Frames(), 88200);
    auto left = [&](size_t f) { return pcm.samples[f * 2]; };
    auto right = [&](size_t f) { return pcm.samples[f * 2 + 1]; };
    const size_t margin = FrameOf(3);
    struct Span {
        size_t from, to;
        int16_t l, r;
    } spans[] = {
        {0, FrameOf(aStart) - margin, 0, 0},
        // Half volume, hard left: 0.5 of half scale, nothing on the right.
        {FrameOf(aStart) + margin, FrameOf(aStart + 500) - margin, 8192, 0},
        {FrameOf(aStart + 500) + margin, FrameOf(bStart) - margin, 0, 0},
        {FrameOf(bStart) + margin, FrameOf(bStop) - margin, 0, 16384},
        {FrameOf(bStop) + margin, 88200, 0, 0},
    };
    for (const Span& s : spans) {
        SCOPED_TRACE(s.from);
        ASSERT_LT(s.from, s.to);
        for (size_t f = s.from; f < s.to; ++f) {
            ASSERT_NEAR(left(f), s.l, 2) << f;
            ASSERT_NEAR(right(f), s.r, 2) << f;
        }
    }
}

TEST_F(Mixer, SlowRatesInterpolateBetweenSamplesAndSameCallsGiveSameBytes) {
    // A ramp of 8 kHz samples 0, 8, 16 ... played at 0.5: each output frame
    // moves 8 * 0.5 * 8000 / 44100 = 0.726 of a sample value up, never in
    // steps of a whole sample.
    test::WavSpec ramp;
    for (int i = 0; i < 4000; ++i) test::PutLe(ramp.samples, uint16_t(int16_t(i * 8)), 2);
    const plat::SoundId sound = Load("ramp.wav", test::MakeWav(ramp));
    const plat::ChannelId c = plat::AllocChannel();
    plat::CueSound(sound, c);
    plat::SetChannelRate(c, 0.5f);
    plat::SetChannelPan(c, 0.0f);
    const uint32_t start = plat::ClockMs();
    plat::ResumeChannel(c);
    plat::SleepMs(400);
    ASSERT_TRUE(plat::FinishAudioMix());
    const plat::PcmSound pcm = Decode(ReadAll(out));
    // Centre pan: both sides at cos(pi / 4) of the value, halved again to
    // full-scale-relative terms by the 16-bit round trip.
    const double perFrame = 8.0 * 0.5 * 8000.0 / 44100.0 * std::cos(M_PI / 4);
    double previous = pcm.samples[(FrameOf(start) + 10) * 2];
    for (size_t f = FrameOf(start) + 11; f < FrameOf(start + 390); ++f) {
        const double v = pcm.samples[f * 2];
        ASSERT_NEAR(v - previous, perFrame, 1.01) << f;
        ASSERT_EQ(pcm.samples[f * 2], pcm.samples[f * 2 + 1]);
        previous = v;
    }
}

// ---------------------------------------------------------------- renders

struct Render {
    std::vector<int16_t> samples;  // interleaved stereo
    std::string bytes;
};

Render RenderTitle(int seed, int seconds, const fs::path& out) {
    MusicRenderJob job;
    job.gameFolder = std::string(WF_DIST_DIR) + "/Files/262";
    job.name = "title";
    job.seed = seed;
    job.seconds = seconds;
    job.out = out.string();
    std::string why;
    Render r;
    EXPECT_TRUE(RenderMusic(job, why)) << why;
    r.bytes = ReadAll(out);
    plat::PcmSound pcm;
    EXPECT_TRUE(plat::DecodeWav(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(), pcm, why)) << why;
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.sampleRate, 44100);
    r.samples = std::move(pcm.samples);
    return r;
}

// Onset times in ms: where the level of the sample-to-sample change (the
// high end, where attacks show and a bass's slow swing does not) over 2 ms
// jumps well above its level over the 10 ms before.
std::vector<double> Onsets(const std::vector<int16_t>& stereo) {
    const size_t hop = 88;
    const size_t frames = stereo.size() / 2;
    std::vector<double> level;
    for (size_t f = 1; f + hop <= frames; f += hop) {
        double sum = 0;
        for (size_t i = f; i < f + hop; ++i)
            sum += std::abs(stereo[i * 2] - stereo[i * 2 - 2]) + std::abs(stereo[i * 2 + 1] - stereo[i * 2 - 1]);
        level.push_back(sum / double(hop));
    }
    std::vector<double> onsets;
    for (size_t i = 5; i < level.size(); ++i) {
        double before = 0;
        for (size_t k = i - 5; k < i; ++k) before = std::max(before, level[k]);
        const double ms = double(i * hop) * 1000.0 / 44100.0;
        if (level[i] > 2.0 * before + 30 && (onsets.empty() || ms - onsets.back() > 40)) onsets.push_back(ms);
    }
    return onsets;
}

TEST(MusicRender, TitleRendersAreAudibleUnclippedOnTheStepRhythmAndRepeatable) {
    const fs::path dir = test::ScratchDir("music_render");
    const double step = TitleMusicPeriod / 2;
    for (int seed : {1, 2026, -77}) {
        SCOPED_TRACE(seed);
        const Render first = RenderTitle(seed, 60, dir / "a.wav");
        ASSERT_EQ(first.samples.size(), size_t(60 * 44100 * 2));
        int peak = 0;
        double energy = 0;
        for (int16_t v : first.samples) {
            peak = std::max(peak, std::abs(int(v)));
            energy += double(v) * v;
        }
        const double rms = std::sqrt(energy / double(first.samples.size()));
        EXPECT_LT(peak, 32000);  // below full scale: nothing clips
        EXPECT_GT(rms, 300.0);   // music, not a few stray clicks
        // Nothing before the first step, 250 ms in.
        for (size_t i = 0; i < size_t(0.24 * 44100) * 2; ++i) ASSERT_EQ(first.samples[i], 0) << i;

        // Frames fall every 16.7 ms, so a step sounds up to one frame after its time.
        const std::vector<double> onsets = Onsets(first.samples);
        ASSERT_GT(onsets.size(), 60u);
        int onGrid = 0;
        for (double t : onsets) {
            const double phase = std::fmod(t - onsets.front() + 1000 * step, step);
            if (phase < 20 || phase > step - 20) ++onGrid;
        }
        EXPECT_GE(onGrid, int(onsets.size() * 95 / 100)) << onsets.size() << " onsets";

        const Render second = RenderTitle(seed, 60, dir / "b.wav");
        EXPECT_TRUE(first.bytes == second.bytes) << "a second render differs";
    }
    fs::remove_all(dir);
}

TEST(MusicRender, TheProgramRendersTheSameBytesAndRefusesBadArguments) {
    const fs::path dir = test::ScratchDir("music_program");
    const std::string program = std::string(WF_DIST_DIR) + "/zandrop-music";
    const std::string out = (dir / "p.wav").string();
    ASSERT_EQ(std::system((program + " render title 5 3 " + out).c_str()), 0);
    const Render direct = RenderTitle(5, 3, dir / "d.wav");
    EXPECT_TRUE(ReadAll(out) == direct.bytes);
    for (const char* args : {"", "render title", "render title x 3 o.wav", "render title 1 0 o.wav",
                             "render title 1 601 o.wav", "play title 1 3 o.wav"}) {
        SCOPED_TRACE(args);
        EXPECT_NE(std::system((program + " " + args + " 2>/dev/null").c_str()), 0);
    }
    EXPECT_NE(std::system((program + " render nosuch 1 3 " + (dir / "n.wav").string() + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "n.wav"));  // a failed render leaves nothing behind
    fs::remove_all(dir);
}

// ------------------------------------------------------------ bad input

TEST(MusicBadInput, HostilePatternFilesNeitherCrashNorGrowNorSound) {
    const fs::path dir = test::ScratchDir("music_bad");
    fs::create_directories(dir / "music");
    for (const char* f : {"d1-1.wav", "d2-1.wav", "bass1.wav", "lead1.wav", "accompany1.wav"})
        test::WriteBytes(dir / "music" / f, test::ToneWav(200));
    std::string binary;
    for (int i = 0; i < 200000; ++i) binary += char((i * 7919 + i / 13) & 0xFF);
    std::string many = "[DRUMS\n";
    for (int i = 0; i < 5000; ++i) many += "\"1 1 \"\n";
    const std::string longLine = "[MELODY\n\"" + std::string(1 << 20, 'q') + "\"\n[CHORDS\n\"" +
                                 std::string(1 << 20, 'w') + "\"\n[BASS\nSTRETCH = DOUBLE\n\"" +
                                 std::string(1 << 20, 'e') + "\"\n";
    struct Case {
        const char* name;
        std::string text;
        bool starts;  // the file is read and the music runs
        bool sounds;  // something can play
    } cases[] = {
        {"empty", "", true, false},
        {"binary", binary, true, false},
        {"10 MB", std::string(10 << 20, '"'), false, false},
        {"5000 patterns", many, true, true},
        {"1 MB lines", longLine, true, true},
        {"rests only", "[DRUMS\n\"    \"\n[BASS\n\" \"\n[CHORDS\n\"    \"\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(dir / "music" / "bad.ini", c.text);
        const test::ChildRun run = test::RunInChild(
            [&] {
                plat::StartOptions options;
                options.backend = plat::Backend::Headless;
                if (!plat::Start(options)) return false;
                ResetAll();
                ResetEffects();
                ResetMusic();
                SetDefaultSettings();
                if (!plat::ChangeDir(dir.string())) return false;
                LoadMusicSamples();
                StartMusic("bad", 12, 100);
                if ((Music.MusicPlaying == 1) != c.starts) return false;
                if (c.name == std::string("5000 patterns") && PatternCount[SectionDrums] != 998) return false;
                int cues = 0;
                for (int i = 0; i < 64 * 3 * 50; ++i) {
                    plat::SleepMs(1);
                    UpdateMusic();
                    for (const plat::AudioCall& call : plat::AudioCalls())
                        cues += call.op == plat::AudioOp::CueSound ? 1 : 0;
                    plat::ClearAudioCalls();
                }
                return (cues > 0) == c.sounds;
            },
            512);
        EXPECT_TRUE(run.finished);
        EXPECT_TRUE(run.result);
        EXPECT_LT(run.peakGrowthKb, 64 * 1024);
    }
    fs::remove_all(dir);
}

// ------------------------------------------------------------ allocation

TEST(MusicAllocation, StepsAfterTheFirstBarAllocateNothing) {
    ASSERT_TRUE(test::StartHeadless());
    ResetEffects();
    ResetMusic();
    SetDefaultSettings();
    plat::SetAudioRecording(false);
    ASSERT_TRUE(plat::ChangeDir(std::string(WF_DIST_DIR) + "/Files/262"));
    LoadMusicSamples();
    StartMusic("title", 99, TitleMusicPeriod);
    ASSERT_EQ(Music.MusicPlaying, 1);
    auto runBars = [](int bars) {
        const int end = Music.BarsPlayed + bars;
        int steps = 0;
        while (Music.BarsPlayed < end) {
            plat::SleepMs(16);
            const int before = Music.StepInBar;
            UpdateMusic();
            steps += Music.StepInBar != before;
        }
        return steps;
    };
    runBars(2);  // the channel records and free lists reach their size
    const long before = g_allocations.load();
    const int steps = runBars(12);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(steps, 12 * 64);
    StopMusic();
    ResetMusic();
    plat::SetAudioRecording(true);
    plat::Stop();
}

}  // namespace
}  // namespace wf
