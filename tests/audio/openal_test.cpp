// The real audio back end over OpenAL Soft, played through its "null" output
// so it runs without a sound card: driver names, sounds playing to their end,
// sources coming back from finished channels, and the silent fallback when no
// device opens (in a child process, since OpenAL reads its driver list once).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "core/log.h"
#include "platform/testing.h"
#include "tests/audio/wav_bytes.h"

namespace wf::plat {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Before any test touches OpenAL: its null output mixes in real time without a device.
class NullOutput : public ::testing::Environment {
public:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 1); }
};
::testing::Environment* const kNullOutput = ::testing::AddGlobalTestEnvironment(new NullOutput);

class OpenAL : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAudio();
        ForceAudioBackend(Backend::Real);
        dir = test::ScratchDir("openal");
    }
    void TearDown() override {
        ResetAudio();
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        test::WriteBytes(dir / name, bytes);
        return (dir / name).string();
    }
    fs::path dir;
};

// Waits for the channel to stop sounding; returns how long that took.
std::chrono::milliseconds UntilFinished(ChannelId ch, std::chrono::milliseconds limit) {
    const auto start = Clock::now();
    while (ChannelPlaying(ch) && Clock::now() - start < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST_F(OpenAL, OffersTheDefaultDeviceFirstAndOpensIt) {
    const std::vector<std::string> drivers = AudioDrivers();
    ASSERT_FALSE(drivers.empty());
    EXPECT_EQ(drivers[0], "OpenAL Default");
    EXPECT_TRUE(AudioDriverExists("OpenAL Default"));
    EXPECT_TRUE(OpenALInstalled());
    EXPECT_FALSE(SelectAudioDriver("No Such Device"));
    EXPECT_EQ(AudioBackend(), Backend::None);  // still undecided: the default opens later
    EXPECT_TRUE(SelectAudioDriver("OpenAL Default"));
    EXPECT_EQ(AudioBackend(), Backend::Real);
    for (const std::string& name : drivers) EXPECT_TRUE(SelectAudioDriver(name)) << name;
    EXPECT_TRUE(LastAudioMessage().empty()) << LastAudioMessage();
}

TEST_F(OpenAL, PlaysSoundsToTheirEnd) {
    test::WavSpec stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 11025;
    stereo8.samples = std::string(size_t(11025 * 2 * 3 / 10), char(0x90));  // 300 ms
    std::ifstream ogg(std::string(WF_SOURCE_DIR) + "/tests/audio/data/tone.ogg", std::ios::binary);
    const struct {
        const char* name;
        std::string bytes;
        float rate, pan;
        int expectMs;
    } cases[] = {
        {"mono.wav", test::ToneWav(400, 22050), 2.0f, -1.0f, 200},
        {"stereo8.wav", test::MakeWav(stereo8), 1.0f, 0.5f, 300},
        {"tone.ogg", std::string(std::istreambuf_iterator<char>(ogg), {}), 0.5f, 0.0f, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundId sound = LoadSound(Write(c.name, c.bytes), 0);
        ASSERT_NE(sound, 0) << LastAudioMessage();
        EXPECT_EQ(AudioBackend(), Backend::Real);
        const ChannelId ch = AllocChannel();
        ASSERT_NE(ch, 0);
        CueSound(sound, ch);
        EXPECT_TRUE(ChannelPlaying(ch));  // cued, waiting for its start
        SetChannelVolume(ch, 0.5f);
        SetChannelPan(ch, c.pan);
        SetChannelRate(ch, c.rate);
        ResumeChannel(ch);
        EXPECT_TRUE(ChannelPlaying(ch));
        const auto took = UntilFinished(ch, std::chrono::milliseconds(3000));
        EXPECT_FALSE(ChannelPlaying(ch));
        EXPECT_GE(took.count(), c.expectMs / 2);
        // The finished channel plays again, and stops at once when told.
        CueSound(sound, ch);
        ResumeChannel(ch);
        EXPECT_TRUE(ChannelPlaying(ch));
        StopChannel(ch);
        EXPECT_FALSE(ChannelPlaying(ch));
        FreeSound(sound);
    }
}

// OpenAL Soft offers 256 sources. Channels dropped after their sound ended
// (never stopped, never asked about) must still give theirs back.
TEST_F(OpenAL, FinishedChannelsGiveTheirSourcesBack) {
    const SoundId blip = LoadSound(Write("blip.wav", test::ToneWav(30, 22050)), 0);
    const SoundId longer = LoadSound(Write("long.wav", test::ToneWav(3000, 22050)), 0);
    ASSERT_NE(blip, 0);
    ASSERT_NE(longer, 0);
    for (int i = 0; i < 200; ++i) {
        const ChannelId ch = AllocChannel();
        CueSound(blip, ch);
        ResumeChannel(ch);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<ChannelId> second;
    for (int i = 0; i < 200; ++i) {
        second.push_back(AllocChannel());
        CueSound(longer, second.back());
        ResumeChannel(second.back());
    }
    int playing = 0;
    for (ChannelId ch : second) playing += ChannelPlaying(ch) ? 1 : 0;
    EXPECT_EQ(playing, 200);
}

// With no output OpenAL can open, sounds still load and channels still keep
// time, on the headless back end; the log says so once. Runs in a fresh child
// (the body is run again there, so the scratch folder is the child's own).
TEST(OpenALFallback, NoDeviceRunsSilentWithOneLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = test::ScratchDir("openal_fallback");
    test::WriteBytes(dir / "tone.wav", test::ToneWav(100));
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            ResetAudio();
            ForceAudioBackend(Backend::Real);
            OpenLog((dir / "Debug.txt").string());
            const SoundId tone = LoadSound((dir / "tone.wav").string(), 0);
            const ChannelId ch = AllocChannel();
            CueSound(tone, ch);
            ResumeChannel(ch);
            const bool played = tone != 0 && ch != 0 && ChannelPlaying(ch);
            const bool silent = AudioBackend() == Backend::Headless;
            const bool refused = !SelectAudioDriver("OpenAL Default");
            CloseLog();
            std::ifstream f(dir / "Debug.txt", std::ios::binary);
            const std::string log(std::istreambuf_iterator<char>(f), {});
            const bool logged = log == "\tNo audio device could be opened: running without sound\r\n";
            std::fprintf(stderr, "played %d silent %d refused %d log [%s]\n", played, silent, refused, log.c_str());
            std::exit(played && silent && refused && logged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove_all(dir);
}

// On a machine without a sound card the ALSA library and OpenAL Soft print
// their own errors to stderr; only the program's one log line may say it.
// ALSA is pointed at a card that does not exist, so this holds with or
// without a card here. Runs in a fresh child, with stderr caught in a file.
TEST(OpenALFallback, NoSoundCardPrintsNothingOnTheTerminal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = test::ScratchDir("openal_quiet");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            setenv("ALSA_CARD", "wf-no-such-card", 1);
            unsetenv("ALSOFT_LOGLEVEL");
            const std::string caught = (dir / "stderr.txt").string();
            std::fflush(stderr);
            const int saved = dup(2);
            if (!std::freopen(caught.c_str(), "w", stderr)) std::exit(3);
            ResetAudio();
            ForceAudioBackend(Backend::Real);
            OpenLog((dir / "Debug.txt").string());
            AudioDrivers();
            AllocChannel();
            CloseLog();
            std::fflush(stderr);
            dup2(saved, 2);
            std::ifstream f(caught, std::ios::binary);
            const std::string printed(std::istreambuf_iterator<char>(f), {});
            std::ifstream l(dir / "Debug.txt", std::ios::binary);
            const std::string log(std::istreambuf_iterator<char>(l), {});
            const bool silent = AudioBackend() == Backend::Headless;
            const bool logged = log == "\tNo audio device could be opened: running without sound\r\n";
            std::fprintf(stdout, "silent %d printed [%s] log [%s]\n", silent, printed.c_str(), log.c_str());
            std::exit(silent && logged && printed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wf::plat
