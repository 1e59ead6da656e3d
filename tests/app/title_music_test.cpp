// The title music on the front end: it plays between games, a game starts
// in silence and gets a fresh piece afterwards, and a whole headless run
// mixed to a WAV file carries it once the front end shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/process_state.h"
#include "app/screens.h"
#include "app/title_music.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "platform/sound_decode.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"
#include "tests/support/program_folder.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

const fs::path kDistMusic = fs::path(WF_DIST_DIR) / "Files" / "262" / "music";

struct Seen {
    int games = 0;
    int playing = -1;
    bool tracksEmpty = false;
    uint32_t endsAt = 0;
};
Seen g_seen;

void QuietGame() {
    ++g_seen.games;
    g_seen.playing = Music.MusicPlaying;
    g_seen.tracksEmpty = true;
    for (int slot = 0; slot < 20; ++slot) g_seen.tracksEmpty = g_seen.tracksEmpty && ChannelTable[slot] == 0;
    while (int32_t(ClockMs() - g_seen.endsAt) < 0) {
        SleepMs(1);
        UpdateMusic();  // EndFrame's tick runs through a game too
    }
}

class TitleMusic : public test::HeadlessScreen {
protected:
    void TearDown() override {
        StopMusic();
        ResetMusic();
        SetGame(zandrop::Description());  // as every test program starts
        plat::ChangeDir(oldDir.string());
        fs::remove_all(dir);
        test::HeadlessScreen::TearDown();
    }
    fs::path dir, oldDir = fs::current_path();
};

TEST_F(TitleMusic, AGameStartsInSilenceAndTheFrontEndPlaysAFreshPieceAfterIt) {
    ASSERT_TRUE(OpenScreen("500 down 90\n600 up 90\n", 800, 600, 1280, 960));
    dir = fs::temp_directory_path() / ("wf_title_music_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(kDistMusic, dir / "music");
    ASSERT_TRUE(plat::ChangeDir(dir.string()));
    ResetMusic();
    ResetEffects();
    LoadMusicSamples();
    ResetFrontEnd();
    g_seen = Seen{};
    g_seen.endsAt = 3000;
    GameDescription game;
    game.week = 262;
    game.playOneGame = &QuietGame;
    SetGame(game);

    StartTitleMusic();
#if WF_TITLE_MUSIC
    ASSERT_EQ(Music.MusicPlaying, 1);
    const int32_t firstSeed = Music.MusicSeed;
    while (int32_t(ClockMs() - 3400) < 0 && !FrontEndDone) FrontEndFrame();
    EXPECT_EQ(g_seen.games, 1);
    EXPECT_EQ(g_seen.playing, 0);
    EXPECT_TRUE(g_seen.tracksEmpty);
    EXPECT_EQ(Music.MusicPlaying, 1);
    EXPECT_NE(Music.MusicSeed, firstSeed);  // a new clock seed, a new piece
    EXPECT_GT(Music.BarsPlayed, -1);
#else
    EXPECT_EQ(Music.MusicPlaying, 0);
#endif
}

class TitleMusicRun : public test::ProgramFolder {
protected:
    TitleMusicRun() : ProgramFolder("title_music_run") {}
    // Level of the mix between two times, as the RMS of its samples.
    double Level(const fs::path& wav, double from, double to) {
        const std::string bytes = test::Slurp(wav);
        plat::PcmSound pcm;
        std::string why;
        if (!plat::DecodeWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pcm, why)) {
            ADD_FAILURE() << why;
            return -1;
        }
        const size_t a = size_t(from * 44100) * 2, b = std::min(size_t(to * 44100) * 2, pcm.samples.size());
        EXPECT_LT(a, b);
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(pcm.samples[i]) * pcm.samples[i];
        return std::sqrt(sum / double(b - a));
    }
};

TEST_F(TitleMusicRun, AHeadlessRunMixedToAFileCarriesTheTitleMusicOnlyWhenItShips) {
    WriteScript("16000 press 65\n");
    test::RunResult quiet = Run("--headless --input input.txt --mix-audio quiet.wav");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.stderrText;
    fs::create_directory_symlink(kDistMusic, dir / "Files" / "262" / "music");
    test::RunResult withMusic = Run("--headless --input input.txt --mix-audio music.wav");
    ASSERT_EQ(withMusic.exitCode, 0) << withMusic.stderrText;

    // The front end shows from about 12 s on (loading, the engine test, the splash hold).
    EXPECT_EQ(Level(dir / "quiet.wav", 13.0, 15.5), 0.0);
#if WF_TITLE_MUSIC
    EXPECT_GT(Level(dir / "music.wav", 13.0, 15.5), 300.0);
#else
    EXPECT_EQ(Level(dir / "music.wav", 13.0, 15.5), 0.0);
#endif
    EXPECT_GT(Level(dir / "quiet.wav", 0.0, 1.0), 100.0);  // the start-up jingle is in both
}

}  // namespace
}  // namespace wf
