// The whole game, headless, against the real score server on loopback: a new
// player registers, finds the table empty, sends the best of its score file
// and then sees itself listed; a second player is refused with a wrong
// password and let in with the right one; the tables outlive a restart of
// the server. What passed between them is read from both sides: the game's
// debug lines and the server's access log.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "scores/score_state.h"
#include "scores/stored_scores.h"
#include "tests/server/harness.h"
#include "tests/support/program_folder.h"

namespace wf {
namespace {

using zs_test::ServerProcess;

// The panel's places at the default 800x600 (virtual 1280x960, panel 415
// wide resting at x 860): the two login boxes, the Login button and
// "Refresh Scores".
const char* const kUserBox = "1067 329";
const char* const kPasswordBox = "1067 393";
const char* const kLoginButton = "1067 448";
const char* const kRefreshButton = "1195 114";

std::string Click(int ms, const char* where) {
    return std::to_string(ms) + " mouse " + where + "\n" + std::to_string(ms + 50) + " mousedown 1\n" +
           std::to_string(ms + 80) + " mouseup 1\n";
}

// The debug lines of a run (stderr with --debug-channel), in order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out = "\n";
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The lines of `all` that begin with one of the prefixes, in order: the
// conversation with the server without the rest of the run's chatter.
std::vector<std::string> Starting(const std::vector<std::string>& all, std::vector<std::string> prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : all)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

// The access log's answers to the game, as "STATUS why" per request.
std::vector<std::string> Answers(const std::string& log) {
    static const std::regex kLine(R"re(^127\.0\.0\.1 "GET (\S+)" (\d{3}) \d+ [0-9.]+ms(?: \((.*)\))?$)re");
    std::vector<std::string> out;
    for (const std::string& line : Lines(log)) {
        std::smatch m;
        if (!std::regex_match(line, m, kLine)) continue;
        const std::string target = m[1];
        // The game's paths begin with "/" behind the request line's own.
        EXPECT_EQ(target.rfind("//enscore/", 0), 0u) << line;
        std::string what = target.find("login.php") != std::string::npos    ? "login"
                           : target.find("scores.php") != std::string::npos ? "score"
                                                                             : target.substr(10);
        out.push_back(what + " " + std::string(m[2]) + (m[3].matched ? " " + std::string(m[3]) : ""));
    }
    return out;
}

class GameAgainstServer : public test::ProgramFolder {
protected:
    GameAgainstServer() : ProgramFolder("e2e") {}
    void SetUp() override {
        ProgramFolder::SetUp();
        ASSERT_FALSE(temp.path().empty());
        // A blank line and a "|" to show that the login answer keeps every
        // line in its slot; the server drops both.
        std::ofstream(temp.path() + "/motd.txt") << "Factory floor news\n\n  Week 262 tables open  \nTNT|week\n";
        StartServer();
    }
    void TearDown() override {
        server.Stop();
        ProgramFolder::TearDown();
    }
    void StartServer() {
        ASSERT_TRUE(server.Start(temp.path(), {"--db", "sqlite:" + temp.path() + "/scores.db", "--motd",
                                               temp.path() + "/motd.txt", "--workers", "2"}))
            << server.Log();
    }
    // The score file the game finds at start: a login (possibly empty) and
    // one Medium game, the front end's starting difficulty.
    void PrepareScores(const std::string& user, const std::string& password, const std::string& name,
                       int64_t score) {
        ResetScoreState();
        DefaultKey = zs_test::GameKey();
        OnlineUser = user;
        OnlinePassword = password;
        Scores r = zs_test::MakeRecord(score, name, 1);
        r.Badges = 5;
        ScoreList.push_back(r);
        std::ofstream(dir / "Files" / "262" / ScoreFileName, std::ios::binary) << ScoreFileText();
        ResetScoreState();
    }
    // One headless run with this input script; its debug lines.
    std::vector<std::string> Play(const std::string& script, int maxMs) {
        WriteScript(script);
        test::RunResult r = Run("--headless --debug-channel --net-loopback --max-ms " + std::to_string(maxMs) +
                                " --input input.txt --score-server 127.0.0.1:" + std::to_string(server.port()));
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return Lines(r.stderrText);
    }
    static std::vector<std::string> Conversation(const std::vector<std::string>& lines) {
        return Starting(lines, {"Welcome!", "Password Correct", "Wrong Password", "Login Refused", "MOTD", "-->",
                                "<-table"});
    }

    zs_test::TempDir temp;
    ServerProcess server;
};

TEST_F(GameAgainstServer, RegistersSubmitsListsRefusesAndKeepsTablesOverARestart) {
    const std::string motd = "Factory floor news\nWeek 262 tables open\nTNTweek";

    // A new player types a name and password into the form and logs in. The
    // form takes one typed character a frame, so each key waits for the text
    // before it. The refresh after the first submission sends the score
    // again: the table's top score is no higher than the player's best.
    PrepareScores("", "", "Quill", 4321);
    std::vector<std::string> first = Play("11000 press 50\n" + Click(11500, kUserBox) +
                                              "11700 type quillan\n12000 press 9\n12100 type hammer22\n"
                                              "12400 press 13\n" +
                                              Click(12600, kLoginButton) + Click(13400, kRefreshButton),
                                          15500);
    EXPECT_EQ(Conversation(first), (std::vector<std::string>{"Welcome!|Factory floor news", "MOTDFactory floor news",
                                                             "<-table 1: none yet", "-->Score Stored",
                                                             "<-table 1: Quill 4321", "-->Score Stored"}));
    // The whole message of the day, one line per slot, as the server cleaned it.
    EXPECT_NE(Joined(first).find("\nWelcome!|" + motd + "\nMOTD" + motd + "\n"), std::string::npos) << Joined(first);
    // The login typed is kept in the score file the game wrote at exit.
    ResetScoreState();
    DefaultKey = zs_test::GameKey();
    LoadScores((dir / "Files" / "262" / ScoreFileName).string());
    EXPECT_EQ(OnlineUser, "quillan");
    EXPECT_EQ(OnlinePassword, "hammer22");
    ASSERT_EQ(ScoreList.size(), 1u);  // the online record stays out of it
    EXPECT_EQ(ScoreList.front().Score, 4321);
    ResetScoreState();

    // A second player with the login already in its score file: registered,
    // its lower score goes in below the first.
    PrepareScores("pelican", "feather9", "Peli", 900);
    std::vector<std::string> second =
        Play("11000 press 50\n" + Click(11500, kLoginButton) + Click(12500, kRefreshButton), 14000);
    EXPECT_EQ(Starting(second, {"Welcome!", "-->", "<-table"}),
              (std::vector<std::string>{"Welcome!|Factory floor news", "<-table 1: Quill 4321", "-->Score Stored",
                                        "<-table 1: Quill 4321; Peli 900", "-->Score Stored"}));

    EXPECT_EQ(server.Stop(), 0) << server.Log();
    const std::vector<std::string> beforeRestart = Answers(server.Log());
    EXPECT_EQ(beforeRestart, (std::vector<std::string>{
                                 "login 200 registered quillan",
                                 "tables/262/1.txt 404 empty table",
                                 "score 200 stored 4321 for quillan in 1",
                                 "tables/262/1.txt 200",
                                 "score 200 stored 4321 for quillan in 1",
                                 "login 200 registered pelican",
                                 "tables/262/1.txt 200",
                                 "score 200 stored 900 for pelican in 1",
                                 "tables/262/1.txt 200",
                                 "score 200 stored 900 for pelican in 1",
                             }));

    // After the restart: the wrong password is refused and nothing else is
    // asked; the right one, typed over it, lets the player in to the kept table.
    StartServer();
    PrepareScores("pelican", "feather8", "Peli", 900);
    std::vector<std::string> third = Play("11000 press 50\n" + Click(11500, kLoginButton) +
                                              Click(12000, kPasswordBox) +
                                              "12200 press 8\n12300 press 8\n12400 press 8\n12500 press 8\n"
                                              "12600 press 8\n12700 press 8\n12800 press 8\n12900 press 8\n"
                                              "13000 type feather9\n13400 press 13\n" +
                                              Click(13600, kLoginButton),
                                          15500);
    EXPECT_EQ(Starting(third, {"Welcome!", "Password Correct", "Wrong Password", "-->", "<-table"}),
              (std::vector<std::string>{"Wrong Password|", "Password Correct|Factory floor news",
                                        "<-table 1: Quill 4321; Peli 900", "-->Score Stored"}));
    EXPECT_EQ(server.Stop(), 0) << server.Log();
    EXPECT_EQ(Answers(server.Log()), (std::vector<std::string>{
                                         "login 403 wrong password for pelican",
                                         "login 200 login pelican",
                                         "tables/262/1.txt 200",
                                         "score 200 stored 900 for pelican in 1",
                                     }));
}

}  // namespace
}  // namespace wf
