// Numbered effects on the rotating channel pool, against the headless back end:
// slot order and the wrap, cutting only what still plays, clamping, the
// volume formula, refusals, effect loading, the jingle and the music channel.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/audio/audio_calls.h"
#include "app/state.h"
#include "core/log.h"
#include "audio/effects.h"
#include "platform/audio_state.h"
#include "platform/testing.h"
#include "tests/audio/wav_bytes.h"

namespace wf {
namespace {

namespace fs = std::filesystem;
using plat::AudioCall;
using plat::AudioOp;

// Fixture for the effect tests. It starts the headless back end, resets audio, effects and all
// game state, then writes a 5-second tone and a 20 ms tone. Those are loaded into bank slots 5 and
// 7, so slot 5 is still sounding later in a test while slot 7 has already finished.
class Effects : public ::testing::Test {
protected:
    // The call log is cleared last so each test sees only its own calls, not the allocations made
    // by LoadSound here.
    void SetUp() override {
        plat::StartOptions options;
        options.backend = plat::Backend::Headless;
        ASSERT_TRUE(plat::Start(options)) << plat::LastError();
        plat::ResetAudio();
        ResetEffects();
        ResetAll();
        dir = test::ScratchDir("effects");
        test::WriteBytes(dir / "long.wav", test::ToneWav(5000));
        test::WriteBytes(dir / "short.wav", test::ToneWav(20));
        longSound = plat::LoadSound((dir / "long.wav").string(), 0);
        shortSound = plat::LoadSound((dir / "short.wav").string(), 0);
        ASSERT_NE(longSound, 0);
        ASSERT_NE(shortSound, 0);
        EffectBank[5] = longSound;
        EffectBank[7] = shortSound;
        plat::ClearAudioCalls();
    }
    // Audio is reset before Stop so channels are released while the back end still runs. The log
    // is closed before the scratch directory, which may hold Debug.txt, is removed.
    void TearDown() override {
        plat::ResetAudio();
        plat::Stop();
        ResetEffects();
        CloseLog();
        fs::remove_all(dir);
    }

    // Filters the recorded call log by operation, keeping the order the calls were made in.
    std::vector<AudioCall> Calls(AudioOp op) {
        std::vector<AudioCall> out;
        for (const AudioCall& c : plat::AudioCalls()) {
            if (c.op == op) out.push_back(c);
        }
        return out;
    }

    fs::path dir;
    plat::SoundId longSound = 0, shortSound = 0;
};

// One play, call by call: a fresh slot, the cue, then volume, pan and rate in
// that order, then the start.
TEST_F(Effects, PlayCuesThenSetsVolumePanRateAndStarts) {
    // Arguments are rate 1.5, volume 0.5 and pan 0.25. The expected volume of 0.125 is the 0.5
    // request scaled by the sound and master settings that ResetAll leaves.
    PlayEffect(5, 1.5f, 0.5f, 0.25f);
    // The cursor starts at 20 and advances before use, so the first effect lands in slot 21.
    const plat::ChannelId ch = ChannelTable[21];
    ASSERT_NE(ch, 0);
    const std::vector<AudioCall> want = {
        {AudioOp::AllocChannel, ch, 0, 0},         {AudioOp::CueSound, ch, longSound, 0},
        {AudioOp::SetVolume, ch, longSound, 0.125f}, {AudioOp::SetPan, ch, longSound, 0.25f},
        {AudioOp::SetRate, ch, longSound, 1.5f},   {AudioOp::Resume, ch, longSound, 0},
    };
    // Checks the exact sequence, so a reordering such as starting before the rate is set fails
    // here.
    test::ExpectAudioCalls(want);
}

TEST_F(Effects, TwoEffectsInOneFrameTakeConsecutiveSlotsAndBothSound) {
    PlayEffect(5);
    PlayEffect(7);
    EXPECT_EQ(EffectCursor, 22);
    // Slot 20 stays empty until the cursor wraps past 255.
    EXPECT_EQ(ChannelTable[20], 0);  // first used after the first wrap
    ASSERT_NE(ChannelTable[21], 0);
    ASSERT_NE(ChannelTable[22], 0);
    EXPECT_NE(ChannelTable[21], ChannelTable[22]);
    EXPECT_TRUE(plat::ChannelPlaying(ChannelTable[21]));
    EXPECT_TRUE(plat::ChannelPlaying(ChannelTable[22]));
    // Both slots were empty, so neither play needs to cut anything.
    EXPECT_TRUE(Calls(AudioOp::Stop).empty());
}

// The pool goes round 21..255, then 20: a slot still sounding is stopped and
// gets a new channel; nothing outside 20..255 is touched.
TEST_F(Effects, WrapFrom255To20CutsOnlyWhatStillPlays) {
    // 235 plays fill slots 21 through 255, one each.
    for (int i = 0; i < 235; ++i) PlayEffect(5);
    EXPECT_EQ(EffectCursor, 255);
    EXPECT_EQ(ChannelTable[20], 0);
    // The 236th play wraps to slot 20.
    PlayEffect(5);
    EXPECT_EQ(EffectCursor, 20);
    const plat::ChannelId first20 = ChannelTable[20];
    ASSERT_NE(first20, 0);
    // All 236 five-second tones are still sounding, yet none was stopped, because every slot was
    // empty when taken.
    EXPECT_TRUE(Calls(AudioOp::Stop).empty());  // 236 effects overlap without a cut

    // Second round: every slot still holds a 5-second effect.
    const plat::ChannelId old21 = ChannelTable[21];
    plat::ClearAudioCalls();
    // Slot 21 still holds a sounding tone, so exactly that old channel is stopped and the slot
    // gets a new channel.
    PlayEffect(5);
    EXPECT_EQ(EffectCursor, 21);
    std::vector<AudioCall> stops = Calls(AudioOp::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, old21);
    EXPECT_NE(ChannelTable[21], old21);
    EXPECT_FALSE(plat::ChannelPlaying(old21));
    EXPECT_TRUE(plat::ChannelPlaying(ChannelTable[21]));

    // 234 more plays take slots 22 through 255, and the next wraps to 20 and cuts the channel from
    // the first round.
    for (int i = 0; i < 234; ++i) PlayEffect(5);
    EXPECT_EQ(EffectCursor, 255);
    plat::ClearAudioCalls();
    PlayEffect(5);
    EXPECT_EQ(EffectCursor, 20);
    stops = Calls(AudioOp::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, first20);
    EXPECT_NE(ChannelTable[20], first20);
    // Slots below 20, the jingle slot 256 and the slots past it must stay untouched by the
    // rotation.
    for (int slot : {0, 19, 256, 257, 259}) EXPECT_EQ(ChannelTable[slot], 0) << slot;
}

// Once short effects have finished, going round reuses every channel: no
// stop, no allocation.
TEST_F(Effects, FinishedChannelsAreReusedWithoutAllocating) {
    // 236 short tones fill the whole pool once.
    for (int i = 0; i < 236; ++i) PlayEffect(7);
    plat::ChannelId before[256];
    std::copy(std::begin(ChannelTable), std::begin(ChannelTable) + 256, before);
    // After 100 ms every 20 ms tone has ended, so each slot holds a finished channel.
    plat::SleepMs(100);
    plat::ClearAudioCalls();
    // A different rate still reuses the finished channel rather than allocating.
    for (int i = 0; i < 236; ++i) PlayEffect(7, 2.0f);
    EXPECT_TRUE(Calls(AudioOp::AllocChannel).empty());
    EXPECT_TRUE(Calls(AudioOp::Stop).empty());
    EXPECT_EQ(Calls(AudioOp::Resume).size(), 236u);
    // Each slot keeps the very channel id it had before.
    for (int slot = 20; slot < 256; ++slot) EXPECT_EQ(ChannelTable[slot], before[slot]) << slot;
}

// With both settings at 100 the volume equals the clamped request. The bounds are rate 0.25 to 4,
// volume 0 to 1 and pan -1 to 1, and NaN clamps to each lower bound. Exact equality holds because
// the clamped bounds are exact floats.
TEST_F(Effects, ClampsRateVolumeAndPanWithNaNAtTheLowerBound) {
    Settings[SET_SOUND] = 100;
    Settings[SET_MASTER] = 100;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float rate, volume, pan;
        float wantRate, wantVolume, wantPan;
    } cases[] = {
        {10.0f, 2.0f, -3.0f, 4.0f, 1.0f, -1.0f},
        {0.1f, -1.0f, 5.0f, 0.25f, 0.0f, 1.0f},
        {nan, nan, nan, 0.25f, 0.0f, -1.0f},
        {inf, inf, inf, 4.0f, 1.0f, 1.0f},
        {-inf, -inf, -inf, 0.25f, 0.0f, -1.0f},
        {0.25f, 1.0f, 1.0f, 0.25f, 1.0f, 1.0f},
        {4.0f, 0.0f, -1.0f, 4.0f, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.volume << " " << c.pan);
        plat::ClearAudioCalls();
        PlayEffect(5, c.rate, c.volume, c.pan);
        ASSERT_EQ(Calls(AudioOp::SetRate).size(), 1u);
        EXPECT_EQ(Calls(AudioOp::SetRate)[0].value, c.wantRate);
        EXPECT_EQ(Calls(AudioOp::SetVolume)[0].value, c.wantVolume);
        EXPECT_EQ(Calls(AudioOp::SetPan)[0].value, c.wantPan);
    }
}

// Settings act as percentages, so 80 x 50 x 1.0 gives 0.4 and 50 x 50 gives 0.25. The last case is
// 2e9 x 2e9 / 10000 = 4e14, which would overflow if multiplied as int.
TEST_F(Effects, VolumeIsSoundTimesMasterTimesRequest) {
    struct Case {
        int sound, master;
        float request, want;
    } cases[] = {
        {50, 50, 1.0f, 0.25f},
        {100, 100, 0.5f, 0.5f},
        {80, 50, 1.0f, 0.4f},
        {100, 0, 1.0f, 0.0f},  // master 0 still plays, silently
        // Settings read from the file are not range-checked; the product must not wrap.
        {2000000000, 2000000000, 1.0f, 4.0e14f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << " x " << c.master);
        Settings[SET_SOUND] = c.sound;
        Settings[SET_MASTER] = c.master;
        plat::ClearAudioCalls();
        PlayEffect(5, 1.0f, c.request);
        ASSERT_EQ(Calls(AudioOp::SetVolume).size(), 1u);
        EXPECT_FLOAT_EQ(Calls(AudioOp::SetVolume)[0].value, c.want);
        // Even a zero volume still starts the channel.
        EXPECT_EQ(Calls(AudioOp::Resume).size(), 1u);
    }
    // The channel itself never goes above full volume.
    EXPECT_EQ(plat::g_audio.channels[(uint32_t(ChannelTable[EffectCursor]) & plat::kChannelIndexMask) - 1].volume,
              1.0f);
}

// Each case fails on one condition only: a sound setting of 0 or below, an index outside 1..200,
// or an empty bank slot. Every case with a bad index uses sound 50.
TEST_F(Effects, RequestsThatPlayNothingTouchNothing) {
    struct Case {
        const char* why;
        int index;
        int sound;
    } cases[] = {
        {"sound volume 0", 5, 0},
        {"sound volume below 0", 5, -10},
        {"index 0", 0, 50},
        {"index 201", 201, 50},
        {"index -1", -1, 50},
        {"index INT_MIN", INT_MIN, 50},
        {"index INT_MAX", INT_MAX, 50},
        {"empty bank slot", 6, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Settings[SET_SOUND] = c.sound;
        PlayEffect(c.index);
        // A refusal must record no call, leave the cursor at 20 and leave every table entry zero.
        EXPECT_TRUE(plat::AudioCalls().empty());
        EXPECT_EQ(EffectCursor, 20);
        for (plat::ChannelId ch : ChannelTable) EXPECT_EQ(ch, 0);
    }
}

// Reads in binary so the log's CRLF endings survive for exact comparison.
std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs LoadEffects from inside a fresh dir/262 working directory, so the numbered files are found
// relative to it.
class LoadingEffects : public Effects {
protected:
    void SetUp() override {
        Effects::SetUp();
        cwd = fs::current_path();
        game = dir / "262";
        fs::create_directory(game);
        fs::current_path(game);
    }
    void TearDown() override {
        // Restores the working directory before the parent removes the scratch tree containing it.
        fs::current_path(cwd);
        Effects::TearDown();
    }
    fs::path cwd, game;
};

TEST_F(LoadingEffects, LogsAndLoadsEachNumberPresent) {
    for (const char* name : {"001.wav", "002.wav", "098.wav", "200.wav"}) test::WriteBytes(game / name, test::ToneWav(10));
    // A 12-byte RIFF WAVE with no chunks fails as "no fmt chunk", and its failure is logged right
    // after its SFX line.
    test::WriteBytes(game / "050.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    test::WriteBytes(game / "000.wav", test::ToneWav(10));  // slot 0 is never filled
    test::WriteBytes(game / "201.wav", test::ToneWav(10));
    test::WriteBytes(game / "3.wav", test::ToneWav(10));    // not three digits
    ResetEffects();
    ASSERT_TRUE(OpenLog((dir / "Debug.txt").string()));
    LoadEffects();
    CloseLog();
    // Lines are tab-indented with CRLF endings, in ascending number order, followed by one summary
    // line.
    EXPECT_EQ(ReadText(dir / "Debug.txt"),
              "\tSFX(1)\r\n\tSFX(2)\r\n\tSFX(50)\r\n\tSound not loaded: 050.wav (no fmt chunk)\r\n"
              "\tSFX(98)\r\n\tSFX(200)\r\nSounds loaded\r\n");
    for (int n = 0; n < EffectBankSize; ++n) {
        // Only 1, 2, 98 and 200 get handles. Number 50 failed, 0 and 201 are out of range, and
        // 3.wav is not three digits.
        const bool loaded = n == 1 || n == 2 || n == 98 || n == 200;
        EXPECT_EQ(EffectBank[n] != 0, loaded) << n;
    }
    // Loading again (a display change) lets the previous sounds go.
    const plat::SoundId old98 = EffectBank[98];
    plat::ClearAudioCalls();
    // Reloading frees the four loaded sounds and gives the numbers fresh handles that play.
    LoadEffects();
    const std::vector<AudioCall> freed = Calls(AudioOp::FreeSound);
    EXPECT_EQ(freed.size(), 4u);
    EXPECT_NE(EffectBank[98], 0);
    EXPECT_NE(EffectBank[98], old98);
    PlayEffect(98);
    EXPECT_TRUE(plat::ChannelPlaying(ChannelTable[21]));
}

TEST_F(Effects, JingleSoundsOnSlot256AtTheSoundVolume) {
    Settings[SET_SOUND] = 80;
    Settings[SET_MASTER] = 50;
    // The jingle uses the jingle slot without advancing the effect cursor.
    PlayJingle(longSound);
    const plat::ChannelId ch = ChannelTable[JingleSlot];
    ASSERT_NE(ch, 0);
    EXPECT_TRUE(plat::ChannelPlaying(ch));
    EXPECT_EQ(EffectCursor, 20);
    const std::vector<AudioCall>& got = plat::AudioCalls();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].op, AudioOp::AllocChannel);
    EXPECT_EQ(got[1].op, AudioOp::CueSound);
    EXPECT_EQ(got[1].sound, longSound);
    EXPECT_EQ(got[2].op, AudioOp::SetVolume);
    // Sound 80 times master 50 gives 0.4; no request factor applies.
    EXPECT_FLOAT_EQ(got[2].value, 0.4f);
    EXPECT_EQ(got[3].op, AudioOp::Resume);  // no pan, no rate
    plat::ClearAudioCalls();
    // A zero sound id records no calls.
    PlayJingle(0);  // no jingle file: nothing to play
    EXPECT_TRUE(plat::AudioCalls().empty());
}

TEST_F(Effects, MusicSoundReplacesTheMusicChannel) {
    Settings[SET_MUSIC] = 100;
    Settings[SET_MASTER] = 50;
    // Music volume is music times master: 100 x 50 gives 0.5.
    PlayMusicSound(longSound);
    const plat::ChannelId first = MusicChannel;
    ASSERT_NE(first, 0);
    EXPECT_TRUE(plat::ChannelPlaying(first));
    ASSERT_EQ(Calls(AudioOp::SetVolume).size(), 1u);
    EXPECT_FLOAT_EQ(Calls(AudioOp::SetVolume)[0].value, 0.5f);
    // Playing again stops the previous music channel and never touches the effect table.
    PlayMusicSound(shortSound);
    EXPECT_FALSE(plat::ChannelPlaying(first));
    EXPECT_TRUE(plat::ChannelPlaying(MusicChannel));
    for (plat::ChannelId ch : ChannelTable) EXPECT_EQ(ch, 0);

    // With music at 0, nothing is called and the current music channel is neither stopped nor
    // replaced.
    Settings[SET_MUSIC] = 0;
    const plat::ChannelId playing = MusicChannel;
    plat::ClearAudioCalls();
    PlayMusicSound(longSound);
    EXPECT_TRUE(plat::AudioCalls().empty());
    EXPECT_EQ(MusicChannel, playing);
}

}  // namespace
}  // namespace wf
