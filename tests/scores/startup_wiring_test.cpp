// Where the application meets the scores: the shared-asset loading reads
// the game folder's score file, and --debug-channel routes the debug lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"
#include "tests/support/framework.h"
#include "tests/support/program_folder.h"

namespace wf {
namespace {

// Saves one record under Files/262/nuscores.dat in a scratch game and clears all score state, then
// expects LoadCommonObjects to point ScoreFilePath at that same file and read it back.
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
    // PlayerName is expected to take the stored record's name.
    EXPECT_EQ(PlayerName, "Stored");
    // The display closes before the platform stops, the reverse of the order of opening.
    CloseDisplay();
    plat::Stop();
}

TEST(ScoresAtStartUp, DebugChannelSwitch) {
    const char* with[] = {"zandrop", "--debug-channel"};
    LaunchOptions options;
    std::string error;
    // ParseLaunchOptions takes argc and a char** like main, hence the const_cast on the literals.
    ASSERT_TRUE(ParseLaunchOptions(2, const_cast<char**>(with), options, error)) << error;
    EXPECT_TRUE(options.debugChannel);
    const char* without[] = {"zandrop"};
    LaunchOptions plain;
    ASSERT_TRUE(ParseLaunchOptions(1, const_cast<char**>(without), plain, error));
    EXPECT_FALSE(plain.debugChannel);
    EXPECT_NE(std::string(LaunchUsage).find("--debug-channel"), std::string::npos);
}

// A host alone or with a port is accepted, after other flags too, and the server is empty when the
// option is absent; a missing value, port 0, an empty host or port 99999 fails with an error
// naming the option.
TEST(ScoresAtStartUp, ScoreServerOption) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string server;
    } cases[] = {
        {{"--score-server", "scores.example"}, true, "scores.example"},
        {{"--score-server", "127.0.0.1:8080"}, true, "127.0.0.1:8080"},
        {{"--headless", "--score-server", "scores.example"}, true, "scores.example"},
        {{}, true, ""},
        {{"--score-server"}, false, ""},
        {{"--score-server", "host:0"}, false, ""},
        {{"--score-server", ":80"}, false, ""},
        {{"--score-server", "host:99999"}, false, ""},
    };
    for (const auto& c : cases) {
        // argv[0] is the program name, so each case's arguments start at index 1; the pointers
        // stay valid while c.args lives.
        std::vector<char*> argv{const_cast<char*>("zandrop")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        LaunchOptions o;
        std::string error;
        EXPECT_EQ(ParseLaunchOptions(int(argv.size()), argv.data(), o, error), c.ok) << c.args.size() << error;
        if (c.ok) EXPECT_EQ(o.scoreServer, c.server);
        else EXPECT_NE(error.find("--score-server"), std::string::npos) << error;
    }
    EXPECT_NE(std::string(LaunchUsage).find("--score-server HOST[:PORT]"), std::string::npos);
}

class ProgramOnline : public test::ProgramFolder {
protected:
    ProgramOnline() : ProgramFolder("online") {}
};

// The whole program: "2" opens the Online tab only when a server is named;
// a name and password typed into the form log in against the canned server.
TEST_F(ProgramOnline, ScoreServerOptionShowsTheTabAndLogsIn) {
    // The canned server answers with a status line, an empty line, then a body whose text after
    // the bar is the greeting expected below.
    std::ofstream(dir / "net.txt") << "host scores.example:80\n"
                                      "  answer HTTP/1.0 200 OK\n  answer\n  answer Welcome!|Hello pilot\n";
    // Times are in milliseconds; presses 50, 9 and 13 are the ASCII codes of '2', tab and Enter,
    // and they come around two clicks on the form.
    std::ofstream(dir / "input.txt") << "11000 press 50\n11500 mouse 1067 329\n11550 mousedown 1\n11570 mouseup 1\n"
                                        "11700 type pilot\n11800 press 9\n11900 type secret\n12000 press 13\n"
                                        "12200 mouse 1067 448\n12300 mousedown 1\n12330 mouseup 1\n";
    // --max-ms 17000 leaves room after the last input at 12330.
    const std::string common = "--headless --debug-channel --max-ms 17000 --net net.txt --input input.txt";
    test::RunResult on = Run(common + " --score-server scores.example");
    EXPECT_EQ(on.exitCode, 0) << on.stderrText;
    // The greeting reaches stderr through the debug channel with the prefix MOTD; without a
    // server, no MOTD line appears at all.
    EXPECT_NE(on.stderrText.find("MOTDHello pilot"), std::string::npos) << on.stderrText;
    test::RunResult off = Run(common);
    EXPECT_EQ(off.exitCode, 0) << off.stderrText;
    EXPECT_EQ(off.stderrText.find("MOTD"), std::string::npos);
}

}  // namespace
}  // namespace wf
