// The silent audio back end behind the platform's audio calls: which back end
// is picked, channel state and timing on the virtual clock, dead ids after a
// stop, the call record, and sound files that load as nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/audio/audio_calls.h"
#include "core/log.h"
#include "platform/audio_state.h"
#include "platform/testing.h"
#include "tests/audio/wav_bytes.h"

namespace wf::plat {
namespace {

namespace fs = std::filesystem;

// Each test starts the platform on the headless back end, clears all audio state and writes a tone
// into a scratch folder; the timing cases below show that tone lasts 100 ms at rate 1.
class SilentAudio : public ::testing::Test {
protected:
    void SetUp() override {
        StartOptions options;
        options.backend = Backend::Headless;
        ASSERT_TRUE(Start(options)) << LastError();
        // Resetting right after Start keeps channels, sounds and recorded calls from an earlier
        // test out of this one.
        ResetAudio();
        dir = test::ScratchDir("audio_backend");
        test::WriteBytes(dir / "tone100.wav", test::ToneWav(100));
    }
    // The log is closed here too because one test opens it; the scratch folder goes last, once
    // nothing refers to its files.
    void TearDown() override {
        ResetAudio();
        Stop();
        CloseLog();
        fs::remove_all(dir);
    }

    // Names resolve inside the scratch folder, and flags such as SOUND_LOOP pass straight to
    // LoadSound.
    SoundId Load(const std::string& name, int flags = 0) { return LoadSound((dir / name).string(), flags); }

    // Cued, at `rate`, and started.
    ChannelId Started(SoundId sound, float rate = 1.0f) {
        const ChannelId c = AllocChannel();
        CueSound(sound, c);
        // The rate is set after the cue because CueSound puts volume, pan and rate back to the
        // sound's own settings, so a rate set before it would be lost.
        SetChannelRate(c, rate);
        ResumeChannel(c);
        return c;
    }

    // The masked low bits of a channel id are a 1-based index into g_audio.channels, so id index 1
    // is channels[0].
    const ChannelRec& Rec(ChannelId id) { return g_audio.channels[(uint32_t(id) & kChannelIndexMask) - 1]; }

    fs::path dir;
};

TEST_F(SilentAudio, HeadlessPlatformPicksTheSilentBackEnd) {
    // On the headless platform nothing is picked before a driver is selected or a sound is used.
    EXPECT_EQ(AudioBackend(), Backend::None);
    EXPECT_EQ(AudioDrivers(), std::vector<std::string>{"Silent"});
    EXPECT_TRUE(AudioDriverExists("Silent"));
    EXPECT_FALSE(AudioDriverExists("OpenAL Default"));
    EXPECT_FALSE(OpenALInstalled());
    // Listing does not decide; selecting does.
    EXPECT_EQ(AudioBackend(), Backend::None);
    EXPECT_FALSE(SelectAudioDriver("OpenAL Default"));
    EXPECT_TRUE(SelectAudioDriver("Silent"));
    EXPECT_EQ(AudioBackend(), Backend::Headless);
    // A non-zero id means the load worked; 0 means failure throughout these tests.
    EXPECT_NE(Load("tone100.wav"), 0);
}

// A channel ends once the sound's length at its rate has passed.
TEST_F(SilentAudio, ChannelEndsAfterItsLengthAtItsRate) {
    const SoundId tone = Load("tone100.wav");
    ASSERT_NE(tone, 0);
    struct Case {
        float rate;
        int stillPlayingAt, endedBy;  // ms after the start
    } cases[] = {{1.0f, 90, 110}, {2.0f, 45, 55}, {0.5f, 190, 210}, {4.0f, 20, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const ChannelId ch = Started(tone, c.rate);
        // SleepMs moves the clock the back end measures channel time against.
        SleepMs(c.stillPlayingAt);
        EXPECT_TRUE(ChannelPlaying(ch));
        SleepMs(c.endedBy - c.stillPlayingAt);
        EXPECT_FALSE(ChannelPlaying(ch));
        EXPECT_EQ(Rec(ch).phase, ChannelPhase::Finished);
    }
}

TEST_F(SilentAudio, RateChangeCountsTimeAlreadyPlayed) {
    const ChannelId ch = Started(Load("tone100.wav"));
    SleepMs(40);                // 40 ms of sound at rate 1
    SetChannelRate(ch, 2.0f);   // the other 60 ms take 30
    // The sound now ends at 40 + 30 = 70 ms, so it is still on at 65 ms and over at 75 ms.
    SleepMs(25);
    EXPECT_TRUE(ChannelPlaying(ch));
    SleepMs(10);
    EXPECT_FALSE(ChannelPlaying(ch));
}

TEST_F(SilentAudio, CuedChannelHoldsItsSoundUntilResumed) {
    const SoundId tone = Load("tone100.wav");
    const ChannelId ch = AllocChannel();
    EXPECT_FALSE(ChannelPlaying(ch));  // nothing attached yet
    CueSound(tone, ch);
    // Time does not run while a channel is cued: half a second later, far past the tone's 100 ms,
    // it still counts as playing.
    SleepMs(500);
    EXPECT_TRUE(ChannelPlaying(ch));
    EXPECT_EQ(Rec(ch).phase, ChannelPhase::Cued);
    ResumeChannel(ch);
    SleepMs(150);
    EXPECT_FALSE(ChannelPlaying(ch));
    // A finished channel can be cued again and plays again.
    CueSound(tone, ch);
    ResumeChannel(ch);
    EXPECT_TRUE(ChannelPlaying(ch));
}

TEST_F(SilentAudio, LoopingSoundOutlivesItsLength) {
    // With SOUND_LOOP the channel never reaches its end on its own; only StopChannel ends it.
    const ChannelId ch = Started(Load("tone100.wav", SOUND_LOOP));
    SleepMs(1000);
    EXPECT_TRUE(ChannelPlaying(ch));
    StopChannel(ch);
    EXPECT_FALSE(ChannelPlaying(ch));
}

TEST_F(SilentAudio, ChannelKeepsVolumePanRateWithinRange) {
    const ChannelId ch = Started(Load("tone100.wav"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Volume is clamped to 0..1 and pan to -1..1, while 8 is still an accepted rate. A rate of 0
    // or NaN keeps the last rate, and a NaN volume or pan becomes 0.
    struct Case {
        float volume, pan, rate;
        float wantVolume, wantPan, wantRate;
    } cases[] = {
        {0.3f, -0.5f, 1.5f, 0.3f, -0.5f, 1.5f},
        {2.0f, 3.0f, 8.0f, 1.0f, 1.0f, 8.0f},
        {-1.0f, -3.0f, 0.0f, 0.0f, -1.0f, 8.0f},  // rate 0 keeps the last rate
        {nan, nan, nan, 0.0f, 0.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SetChannelVolume(ch, c.volume);
        SetChannelPan(ch, c.pan);
        SetChannelRate(ch, c.rate);
        EXPECT_EQ(Rec(ch).volume, c.wantVolume);
        EXPECT_EQ(Rec(ch).pan, c.wantPan);
        EXPECT_EQ(Rec(ch).rate, c.wantRate);
    }
    // A new cue starts from the recorded sound's own settings.
    CueSound(Rec(ch).sound, ch);
    EXPECT_EQ(Rec(ch).volume, 1.0f);
    EXPECT_EQ(Rec(ch).pan, 0.0f);
    EXPECT_EQ(Rec(ch).rate, 1.0f);
}

// Stopping ends a channel for good: the id goes dead, even once its record
// serves a new channel.
TEST_F(SilentAudio, StoppedChannelIdGoesDead) {
    const SoundId tone = Load("tone100.wav");
    const ChannelId old = Started(tone);
    StopChannel(old);
    EXPECT_FALSE(ChannelPlaying(old));
    // The stopped record is handed out again (the count stays 1) under a different id.
    const ChannelId fresh = AllocChannel();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(g_audio.channels.size(), 1u);  // the record was reused
    // Calls made through the old id must not reach the record that fresh now owns.
    CueSound(tone, old);
    ResumeChannel(old);
    EXPECT_FALSE(ChannelPlaying(old));
    EXPECT_FALSE(ChannelPlaying(fresh));
    CueSound(tone, fresh);
    EXPECT_TRUE(ChannelPlaying(fresh));
    // Ids never handed out do nothing.
    for (ChannelId bogus : {0, -1, 12345, fresh + 1}) {
        // None of these ids may create or wake a channel.
        SetChannelVolume(bogus, 0.5f);
        EXPECT_FALSE(ChannelPlaying(bogus));
    }
}

TEST_F(SilentAudio, FreeingASoundSilencesItsChannels) {
    const SoundId tone = Load("tone100.wav");
    const ChannelId ch = Started(tone);
    // Freeing a sound stops every channel that is playing it.
    FreeSound(tone);
    EXPECT_FALSE(ChannelPlaying(ch));
    CueSound(tone, ch);  // the freed id is dead
    EXPECT_FALSE(ChannelPlaying(ch));
    const SoundId other = Load("tone100.wav");
    EXPECT_NE(other, tone);
    CueSound(other, ch);  // the channel itself lives on
    EXPECT_TRUE(ChannelPlaying(ch));
}

TEST_F(SilentAudio, RecordsEveryCallInOrder) {
    const SoundId tone = Load("tone100.wav", 0);
    const ChannelId ch = AllocChannel();
    CueSound(tone, ch);
    SetChannelVolume(ch, 0.25f);
    SetChannelPan(ch, -1.0f);
    SetChannelRate(ch, 2.0f);
    ResumeChannel(ch);
    ChannelPlaying(ch);
    StopChannel(ch);
    // Each call is recorded as its op, channel, sound and value. LoadSound has no channel,
    // AllocChannel no sound, and Playing records its answer as 1.0.
    const std::vector<AudioCall> want = {
        {AudioOp::LoadSound, 0, tone, 0},    {AudioOp::AllocChannel, ch, 0, 0},
        {AudioOp::CueSound, ch, tone, 0},    {AudioOp::SetVolume, ch, tone, 0.25f},
        {AudioOp::SetPan, ch, tone, -1.0f},  {AudioOp::SetRate, ch, tone, 2.0f},
        {AudioOp::Resume, ch, tone, 0},      {AudioOp::Playing, ch, tone, 1.0f},
        {AudioOp::Stop, ch, tone, 0},
    };
    test::ExpectAudioCalls(want);
    ClearAudioCalls();
    EXPECT_TRUE(AudioCalls().empty());
    // With recording off the calls still run but add nothing to the record.
    SetAudioRecording(false);
    AllocChannel();
    EXPECT_TRUE(AudioCalls().empty());
}

TEST_F(SilentAudio, ResetForgetsEverything) {
    const SoundId tone = Load("tone100.wav");
    const ChannelId ch = Started(tone);
    ResetAudio();
    // After a reset the back end reads None again, and the next channel query picks Headless once
    // more.
    EXPECT_EQ(AudioBackend(), Backend::None);
    EXPECT_TRUE(AudioCalls().empty());
    EXPECT_FALSE(ChannelPlaying(ch));
    EXPECT_EQ(AudioBackend(), Backend::Headless);
}

// The file is read in binary so that the \r\n line ends stay in the text the search below expects.
std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Bad files load as nothing with one log line naming the file; a missing
// file is an ordinary gap and logs nothing.
TEST_F(SilentAudio, BadSoundFilesLoadAsNothingAndSaySo) {
    test::WavSpec longData;
    longData.samples = test::Ramp16(10, 1);
    // Ten samples, but the data size field claims 5000 bytes, more than the file holds.
    longData.dataSizeField = 5000;
    test::WavSpec adpcm;
    // Format tag 2 with 4-bit samples is a compressed encoding the loader does not decode.
    adpcm.format = 2;
    adpcm.bits = 4;
    adpcm.blockAlign = 256;
    adpcm.samples = std::string(256, '\0');
    const std::string tone = test::ToneWav(100);
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"empty.wav", ""},
        {"truncated.wav", tone.substr(0, tone.size() / 2)},
        {"adpcm.wav", test::MakeWav(adpcm)},
        {"claims_more.wav", test::MakeWav(longData)},
        {"corrupt.ogg", "OggS" + std::string(300, '\x01')},
        {"text.wav", "hello, not a sound"},
    };
    ASSERT_TRUE(OpenLog((dir / "Debug.txt").string()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::WriteBytes(dir / c.file, c.bytes);
        const std::string path = (dir / c.file).string();
        EXPECT_EQ(LoadSound(path, 0), 0);
        // rfind(prefix, 0) == 0 checks that the message starts with the tab, the prefix and the
        // path, followed by a reason in parentheses.
        EXPECT_EQ(LastAudioMessage().rfind("\tSound not loaded: " + path + " (", 0), 0u) << LastAudioMessage();
    }
    // A folder with a sound file's name fails to load and is reported. That adds the one extra log
    // line counted below.
    fs::create_directory(dir / "folder.wav");
    EXPECT_EQ(Load("folder.wav"), 0);
    EXPECT_NE(LastAudioMessage().find("folder.wav"), std::string::npos);
    const std::string before = LastAudioMessage();
    EXPECT_EQ(Load("missing.wav"), 0);
    // A missing file leaves the last message untouched.
    EXPECT_EQ(LastAudioMessage(), before);
    // The log is closed first so everything written to it is in the file before it is read.
    CloseLog();

    const std::string log = ReadText(dir / "Debug.txt");
    size_t lines = 0;
    // Each search resumes one character past the previous match, so every line is counted once.
    for (size_t at = log.find("\tSound not loaded: "); at != std::string::npos;
         at = log.find("\tSound not loaded: ", at + 1)) {
        ++lines;
    }
    // The six bad files plus the folder make seven lines.
    EXPECT_EQ(lines, std::size(cases) + 1);
    EXPECT_EQ(log.find("missing.wav"), std::string::npos);
    EXPECT_NE(log.find("claims_more.wav (data chunk claims more bytes than the file holds)\r\n"), std::string::npos)
        << log;
    // None of the failed loads leaves a sound record behind.
    EXPECT_TRUE(g_audio.sounds.empty());
}

TEST_F(SilentAudio, OggSoundTakesItsLengthFromTheStream) {
    std::ifstream f(std::string(WF_SOURCE_DIR) + "/tests/audio/data/tone.ogg", std::ios::binary);
    test::WriteBytes(dir / "open.ogg", std::string(std::istreambuf_iterator<char>(f), {}));
    const SoundId jingle = Load("open.ogg");
    ASSERT_NE(jingle, 0);
    const ChannelId ch = Started(jingle);  // 800 frames at 8 kHz: 100 ms
    // The 90 ms and 110 ms checks bracket the stream's 100 ms length.
    SleepMs(90);
    EXPECT_TRUE(ChannelPlaying(ch));
    SleepMs(20);
    EXPECT_FALSE(ChannelPlaying(ch));
}

}  // namespace
}  // namespace wf::plat
