// A save killed by SIGKILL at random moments never leaves "nuscores.dat"
// empty, cut short or missing: a child process saves in a loop, the test
// kills it a few hundred times and reads the file after each kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "scores/scramble.h"
#include "scores/stored_scores.h"

namespace wf {
namespace {

// Every load after a kill must find exactly this many records.
constexpr int kRecords = 40;

// Record i gets score 1000+i, timestamp 5000-i and Best[s] = s*i. That makes record 39 the oldest,
// and its Best[30] is 30*39 = 1170. The login is also set so that its line can be checked after
// each kill.
void FillList() {
    ScoreList.clear();
    for (int i = 0; i < kRecords; ++i) {
        Scores r;
        r.Score = 1000 + i;
        r.Timestamp = 5000 - i;
        r.Name = "player " + std::to_string(i);
        for (int s = 1; s <= 30; ++s) r.Best[size_t(s)] = s * i;
        ScoreList.push_back(r);
    }
    OnlineUser = "someone";
    OnlinePassword = "secret";
}

// The child loads the file once so each save writes the same list. It loops without end, so only
// the kill stops it, and it never returns into the test framework.
[[noreturn]] void SaveForever(const std::string& path) {
    LoadScores(path);
    for (;;) SaveScores();
}

TEST(SaveKill, KilledSavesLeaveAWholeFile) {
    BuildDefaultKey("Quillan's Zandrop", "Hammer the crates, free the pets, ship all the TNT!", 262);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zandrop-savekill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "nuscores.dat").string();
    FillList();
    ScoreFilePath = path;
    ASSERT_TRUE(SaveScores());

    // The fixed seed makes the delays of 0 to 2999 microseconds the same on every run.
    std::mt19937 random(12345);
    int killedAlive = 0;
    for (int round = 0; round < 300; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(path);
        ::usleep(useconds_t(random() % 3000));
        // A kill counts only if the child was still running, and the test expects all 300 to
        // count.
        if (::kill(child, SIGKILL) == 0) ++killedAlive;
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        // Clearing first means the checks see only what LoadScores read from the file.
        ResetScoreState();
        ASSERT_TRUE(std::filesystem::exists(path)) << "round " << round;
        LoadScores(path);
        ASSERT_EQ(ScoreList.size(), size_t(kRecords)) << "round " << round;
        ASSERT_EQ(OnlineUser, "someone") << "round " << round;
        // The list is read back newest first, so back() is record 39 with Best[30] equal to 1170.
        ASSERT_EQ(ScoreList.back().Best[30], 30 * (kRecords - 1)) << "round " << round;
    }
    EXPECT_EQ(killedAlive, 300);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wf
