// Where the application meets the scores: the shared-asset loading reads
// the game folder's score file, and --debug-channel routes the debug lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/screens.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

TEST(ScoresAtStartUp, CommonLoadingReadsTheGameFoldersScoreFile) {
    ASSERT_TRUE(test::StartHeadless());
    test::ScratchGame game("scoreload");
    BuildDefaultKey("Quillan's Zandrop", "Hammer the crates, free the pets, ship all the TNT!", 262);
    const std::string path = (game.root() / "Files" / "262" / "nuscores.dat").string();
    Scores r;
    r.Score = 31;
    r.Name = "Stored";
    ScoreList = {r};
    ScoreFilePath = path;
    ASSERT_TRUE(SaveScores());
    ResetScoreState();
    ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
    GraphicsOpen = 1;
    LoadCommonObjects();
    EXPECT_EQ(ScoreFilePath, path);
    ASSERT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(PlayerName, "Stored");
    CloseDisplay();
    plat::Stop();
}

TEST(ScoresAtStartUp, DebugChannelSwitch) {
    const char* with[] = {"zandrop", "--debug-channel"};
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(ParseLaunchOptions(2, const_cast<char**>(with), options, error)) << error;
    EXPECT_TRUE(options.debugChannel);
    const char* without[] = {"zandrop"};
    LaunchOptions plain;
    ASSERT_TRUE(ParseLaunchOptions(1, const_cast<char**>(without), plain, error));
    EXPECT_FALSE(plain.debugChannel);
    EXPECT_NE(std::string(LaunchUsage).find("--debug-channel"), std::string::npos);
}

}  // namespace
}  // namespace wf
