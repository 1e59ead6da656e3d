// Whole games in the real program, headless, started from the front end as
// a player would: a game quit from the pause menu, a game lost to a hammered
// TNT crate, and a game played with its pictures and sounds missing or
// damaged. What they leave in the score file is read back as the front end
// would read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "scores/date_time.h"
#include "scores/score_table.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"
#include "tests/support/program_folder.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

// Hard chosen with Down on the front end, Z starts the game.
constexpr const char* kStartHard = "11000 down 40\n11100 up 40\n12000 down 90\n12100 up 90\n";
constexpr const char* kDate = "2026-07-01 12:00:00";

// A game that walks, swings, pauses at 17 s and quits; the name is typed
// after the 1.5 s pause; Escape then leaves the front end and a key the
// farewell screen.
std::string QuitScript() {
    return std::string(kStartHard) +
           "13000 down 37\n15000 up 37\n15500 press 90\n"
           "17000 down 27\n17100 up 27\n"    // pause
           "17500 down 40\n17600 up 40\n"    // Quit
           "18000 down 32\n18100 up 32\n"    // choose it
           "21000 type Quill\n21500 press 13\n"
           "23000 down 27\n23100 up 27\n24000 press 65\n";
}

// Walks to and fro over the middle of the floor, swinging three times a
// leg, for `legs` two-second legs. The player never reaches the sides, so no
// crate is pushed off: the only way this game ends is a hammered TNT crate.
std::string SweepScript(int legs, int& endMs) {
    std::ostringstream s;
    s << kStartHard << "13000 down 37\n13500 press 90\n14000 up 37\n";
    int t = 14000, key = 39;
    for (int leg = 0; leg < legs; ++leg, t += 2000, key = key == 39 ? 37 : 39) {
        s << t << " down " << key << "\n";
        for (int k : {500, 1000, 1500}) s << t + k << " press 90\n";
        s << t + 2000 << " up " << key << "\n";
    }
    s << t + 500 << " type Tnt\n" << t + 1000 << " press 13\n";
    s << t + 3000 << " down 27\n" << t + 3100 << " up 27\n" << t + 4000 << " press 65\n";
    endMs = t + 4000;
    return s.str();
}

class GameRun : public test::ProgramFolder {
protected:
    GameRun() : ProgramFolder("gamerun") {}
    void SetUp() override {
        ProgramFolder::SetUp();
        BuildDefaultKey("Quillan's Zandrop", "Hammer the crates, free the pets, ship all the TNT!", 262);
    }
    void TearDown() override {
        ResetScoreState();
        ProgramFolder::TearDown();
    }
    // The score file as the program left it, read into ScoreList.
    void ReadScores() {
        ResetScoreState();
        const fs::path file = dir / "Files" / "262" / "nuscores.dat";
        ASSERT_TRUE(fs::exists(file));
        ReadScoreFileText(test::Slurp(file));
    }
    size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(GameRun, AGameQuitFromThePauseMenuIsRecordedAtOnceWithQuitOne) {
    WriteScript(QuitScript());
    test::RunResult r = Run("--headless --debug-channel --input input.txt --max-ms 120000 --date '" +
                            std::string(kDate) + "'");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("game over 99 "), std::string::npos) << r.stderrText;
    ASSERT_NO_FATAL_FAILURE(ReadScores());
    ASSERT_EQ(ScoreList.size(), 1u);
    const Scores& s = ScoreList.front();
    EXPECT_EQ(s.Quit, 1);
    EXPECT_EQ(s.Name, "Quill");
    EXPECT_EQ(s.GameMode, 2);
    EXPECT_EQ(s.Score, 0);
    // The virtual clock starts with the given date: the record is made when
    // Return ends the name entry, 21.5 s in.
    EXPECT_EQ(s.Timestamp, TimestampOf(2026, 7, 1, 12, 0, 21));
}

TEST_F(GameRun, AHammeredTntCrateEndsTheGameAndTheHighScoreTabListsIt) {
    int endMs = 0;
    WriteScript(SweepScript(150, endMs));
    test::RunResult r = Run("--headless --debug-channel --input input.txt --max-ms " + std::to_string(endMs + 60000) +
                            " --date '" + kDate + "'");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const size_t over = r.stderrText.find("game over 1 tnt-hammered ");
    ASSERT_NE(over, std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("pets-shipped 0", over), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ReadScores());
    ASSERT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(ScoreList.front().Quit, 0);
    EXPECT_EQ(ScoreList.front().Name, "Tnt");
    EXPECT_EQ(ScoreList.front().GameMode, 2);
    // The Hard table of the high-score tab ranks it first; the Medium one is empty.
    RankScoreTable(ScoreList, 0, 400, 2, 0, 0, 0);
    ASSERT_NE(TableSlots[1], nullptr);
    EXPECT_EQ(TableSlots[1]->Name, "Tnt");
    RankScoreTable(ScoreList, 0, 400, 1, 0, 0, 0);
    EXPECT_EQ(TableSlots[1], nullptr);
}

// A termination during the 1.5 s pause after a game: the wait ends, the game
// is still recorded, and the exit screen saves it.
TEST_F(GameRun, ATerminationDuringThePauseAfterAGameStillRecordsAndSavesIt) {
    WriteScript(std::string(kStartHard) +
                "14000 down 27\n14100 up 27\n14500 down 40\n14600 up 40\n15000 down 32\n15100 up 32\n"
                "15800 term\n");
    test::RunResult r = Run("--headless --debug-channel --input input.txt --max-ms 120000 --frame-log frames.txt");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("game over 99 "), std::string::npos) << r.stderrText;
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.size() - 20), "Play again, soon!!\r\n");
    ASSERT_NO_FATAL_FAILURE(ReadScores());
    ASSERT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(ScoreList.front().Quit, 1);
    // It ended there, not at the run's time limit.
    long long frames = 0, ms = 0;
    ASSERT_EQ(std::sscanf(test::Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &frames, &ms), 2);
    EXPECT_LT(ms, 12000);
}

TEST_F(GameRun, MissingAndDamagedPicturesAndSoundsLeaveAPlayableGameAndOneLineEach) {
    const fs::path folder = dir / "Files" / "262";
    for (const char* name : {"gfx.png", "box.png", "003.wav"}) std::ofstream(folder / name) << "not what it says";
    WriteScript(QuitScript());
    test::RunResult r = Run("--headless --debug-channel --input input.txt --max-ms 120000");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string log = Log();
    EXPECT_EQ(Count(log, "\t262/gfx.png could not be loaded (damaged or too large)\r\n"), 1u) << log;
    EXPECT_EQ(Count(log, "\t262/box.png could not be loaded (damaged or too large)\r\n"), 1u) << log;
    for (const char* missing : {"logo.png", "quillan.png", "tntlogo.png", "002.wav", "034.wav"})
        EXPECT_EQ(Count(log, std::string("\t262/") + missing + " is missing\r\n"), 1u) << missing;
    // The damaged sound is named once, by the sound loader.
    EXPECT_EQ(Count(log, "003.wav"), 1u) << log;
    // The game ran its course and was recorded.
    EXPECT_NE(r.stderrText.find("game over 99 "), std::string::npos) << r.stderrText;
    ASSERT_NO_FATAL_FAILURE(ReadScores());
    ASSERT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(ScoreList.front().Name, "Quill");
}

}  // namespace
}  // namespace wf
