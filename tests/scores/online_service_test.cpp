// The online score service against a scripted server on loopback: the bytes
// of the three requests, what a login answer and a table answer do, when the
// local best is submitted, and that a dead or hostile server only makes the
// login fail or the table come back empty, in bounded time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "scores/online_service.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"
#include "tests/scores/scripted_server.h"

namespace wf {
namespace {

using test::ScriptedServer;

// The status line and one header, ending in the blank line, so whatever is appended to this
// becomes the answer body. The "cut in the headers" case below stops before any blank line, and
// AnswerBody returns "" for text with none.
const char kHead[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// Returns the request target, the text between the first space and " HTTP/1.0". For example "GET
// //enscore/x.txt HTTP/1.0\n..." gives "//enscore/x.txt". If either marker is missing it returns
// "", so a malformed request fails the path comparisons instead of throwing.
std::string Path(const std::string& request) {
    const size_t sp = request.find(' '), end = request.find(" HTTP/1.0");
    return sp == std::string::npos || end == std::string::npos ? "" : request.substr(sp + 1, end - sp - 1);
}

// Searching for "nput=" matches both the login's "input=" and the score request's "Input=". The
// value runs from five characters past the match to the next space, so "...&Input=AB12 HTTP/1.0"
// gives "AB12". With no space after it, find returns npos and substr takes the rest of the
// request.
std::string InputOf(const std::string& request) {
    const size_t at = request.find("nput=");
    return at == std::string::npos ? "" : request.substr(at + 5, request.find(' ', at) - at - 5);
}

// One table row pair as the server writes it.
std::string Entry(int64_t score, const std::string& name, int64_t timestamp, int mode = 0) {
    // Writes one table row as two CRLF lines. The first holds eight fields: score, name, 3,
    // timestamp, 0, mode, 0, 0. The second holds the thirty statistics 1|2|...|30.
    std::string stats;
    for (int i = 1; i <= 30; ++i) stats += std::to_string(i) + (i < 30 ? "|" : "");
    return std::to_string(score) + "|" + name + "|3|" + std::to_string(timestamp) + "|0|" + std::to_string(mode) +
           "|0|0\r\n" + stats + "\r\n";
}

class OnlineService : public ::testing::Test {
protected:
    Scores best;
    void SetUp() override {
        plat::Stop();  // real sockets
        ResetScoreState();
        ResetOnlineState();
        // The week set here is the 262 that every expected request below contains, in "week=262"
        // and "tables/262".
        DefaultKey = "TESTKEY42";
        OnlineWeek = 262;
        OnlineEffect = nullptr;
        OnlineContacting = nullptr;
        OnlineUser = "player";
        OnlinePassword = "secret";
        // This record supplies the expected score line of the submit test: 500, "Local", the
        // timestamp and a last statistic of 1 taken from Best[30]. TableBest points at the copy
        // stored in ScoreList, and Refresh decides whether to submit that copy.
        best.Score = 500;
        best.Name = "Local";
        best.Timestamp = 1700000000;
        best.Best[30] = 1;
        ScoreList.push_back(best);
        TableBest = &ScoreList.front();
    }
    void TearDown() override {
        // Clearing the address means a later test cannot reach the port of a ScriptedServer that
        // has already been destroyed.
        ScoreServer.clear();
        ResetScoreState();
        ResetOnlineState();
    }
    void Use(const ScriptedServer& server) {
        // A failed ASSERT here only returns from Use. The fatal failure is recorded, but the
        // calling test keeps running.
        ASSERT_TRUE(server.ok());
        ScoreServer = server.where();
    }
    // A whole refresh of difficulty 0 up to its last step.
    void Refresh() {
        // Each RefreshOnline call advances the step by one, so two calls from step 1 end at step
        // 3. The table request they send is "tables/262/0.txt".
        RefreshStep = 1;
        RefreshOnline(0, 0, 0);
        RefreshOnline(0, 0, 0);
        EXPECT_EQ(RefreshStep, 3);
    }
};

// The input has two layers. Unscrambling with an empty key gives "player|" followed by a second
// scramble made with LoginKey, which holds "player|secret". substr(7) skips the seven characters
// of "player|". rfind(..., 0) == 0 is a starts-with test. The header lines end in a bare "\n", and
// the request ends in "\n\n\r\n".
TEST_F(OnlineService, LoginRequestBytesCarryTheNestedLogin) {
    ScriptedServer server(ScriptedServer::Answer(""));
    Use(server);
    OnlineLogin();
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    const std::string input = InputOf(request);
    EXPECT_EQ(request, "GET //enscore/login.php?week=262&input=" + input +
                           " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: KestrelThttp/1.0\n\n\r\n");
    const std::string outer = Unscramble(input, "");
    ASSERT_EQ(outer.rfind("player|", 0), 0u) << outer;
    EXPECT_EQ(Unscramble(outer.substr(7), LoginKey), "player|secret");
}

TEST_F(OnlineService, ScoreRequestBytesCarryLoginAndScoreLine) {
    ScriptedServer server(ScriptedServer::Answer(""));
    Use(server);
    SubmitScore(ScorePayload(best));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    const std::string input = InputOf(request);
    EXPECT_EQ(request, "GET //enscore/scores.php?Week=262&Input=" + input +
                           " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: KestrelThttp/1.0\n\n\r\n");
    // Reading with '\0' as the delimiter takes everything after the second bar. Here, unlike the
    // file's score line, ScoreSeparator has a bar on both sides. Statistics 1 to 29 are 0, and the
    // thirtieth is 1.
    const std::string outer = Unscramble(input, "");
    // user | scrambled login | eight fields | separator | 30 statistics
    std::istringstream fields(outer);
    std::string user, login;
    std::getline(fields, user, '|');
    std::getline(fields, login, '|');
    EXPECT_EQ(user, "player");
    EXPECT_EQ(Unscramble(login, LoginKey), "player|secret");
    std::string rest;
    std::getline(fields, rest, '\0');
    EXPECT_EQ(rest, "500|Local|0|1700000000|0|0|0|0|" + std::string(ScoreSeparator) +
                        "|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1");
}

TEST_F(OnlineService, TableRequestNamesWeekAndTable) {
    ScriptedServer server(ScriptedServer::Answer(""));
    Use(server);
    // The table file is named by TableName's result, "1302" for these arguments, under
    // tables/<week>/ with a ".txt" suffix.
    FetchTable(TableName(2, 3, 1));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET //enscore/tables/262/1302.txt HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: KestrelThttp/1.0\n\n\r\n");
}

// The text after the first bar is the message. Each line is trimmed, and an empty or
// whitespace-only line ends it. A body with no bar leaves MotdCount at 0. Lines are stored from
// MotdLines[1]. The accepted login also sets RefreshStep to 1.
TEST_F(OnlineService, AcceptedLoginFillsTheMessageOfTheDay) {
    const struct {
        std::string body;
        std::vector<std::string> motd;
    } cases[] = {
        {"Password Correct|Hello there\r\n  Second line  \r\n\r\nafter the blank line", {"Hello there", "Second line"}},
        {"Welcome!|New here\r\n \r\nnot shown|third field", {"New here"}},  // a blank line ends the message
        {"Welcome!", {}},
    };
    for (const auto& c : cases) {
        // This reset runs for each case, so the flags and message lines of the previous case do
        // not carry over. Each server is built inside the loop and closed at the end of its
        // iteration.
        ResetOnlineState();
        ScriptedServer server(ScriptedServer::Answer(kHead + c.body));
        Use(server);
        OnlineLogin();
        EXPECT_EQ(OnlineLoggedIn, 1) << c.body;
        EXPECT_EQ(OnlineLoginFailed, 0);
        EXPECT_EQ(RefreshStep, 1);
        ASSERT_EQ(MotdCount, int(c.motd.size())) << c.body;
        for (size_t i = 0; i < c.motd.size(); ++i) EXPECT_EQ(MotdLines[i + 1], c.motd[i]);
    }
}

TEST_F(OnlineService, MessageOfTheDayKeepsNineteenLines) {
    std::string message;
    // Twenty-five lines are sent. Only MotdSlots of them are kept, and MotdLines[19] must hold the
    // nineteenth line sent, so the message is kept from its start.
    for (int i = 1; i <= 25; ++i) message += "line " + std::to_string(i) + "\r\n";
    ScriptedServer server(ScriptedServer::Answer(kHead + std::string("Welcome!|") + message));
    Use(server);
    OnlineLogin();
    EXPECT_EQ(MotdCount, MotdSlots);
    EXPECT_EQ(MotdLines[19], "line 19");
}

// A three-character user is refused whatever the password. The second case shows the user check
// wins when both are short. Zero connections shows both checks happen before any socket is opened.
TEST_F(OnlineService, ShortLoginIsRefusedWithoutAConnection) {
    const struct {
        std::string user, password, shown;
    } cases[] = {
        {"abc", "secret", "USERNAME TOO SHORT"},
        {"abc", "abc", "USERNAME TOO SHORT"},
        {"player", "abc", "PASSWORD TOO SHORT"},
    };
    for (const auto& c : cases) {
        ResetOnlineState();
        ScriptedServer server(ScriptedServer::Answer(kHead + std::string("Welcome!|hi")));
        Use(server);
        OnlineUser = c.user;
        OnlinePassword = c.password;
        OnlineLogin();
        EXPECT_EQ(OnlineLoginFailed, 1);
        EXPECT_EQ(OnlineLoggedIn, 0);
        EXPECT_EQ(LoginFailureText(), c.shown);
        EXPECT_EQ(server.connections(), 0) << c.user;
    }
}

TEST_F(OnlineService, RejectedLoginShowsWrongPassword) {
    ScriptedServer server(ScriptedServer::Answer(kHead + std::string("Password Incorrect")));
    Use(server);
    OnlineLogin();
    EXPECT_EQ(OnlineLoginFailed, 1);
    EXPECT_EQ(LoginFailureText(), "WRONG PASSWORD");
}

// '-', '/', ':', ';' and '*' become '_', so "pa:ss;*" becomes "pa_ss__". The cleaned name is
// written back to OnlineUser. The first line of the score file, the text before its first CRLF,
// carries the same cleaned login scrambled with LoginKey.
TEST_F(OnlineService, UnsafeCharactersAreSentAndStoredAsUnderscores) {
    ScriptedServer server(ScriptedServer::Answer(""));
    Use(server);
    OnlineUser = "a-b/c";
    OnlinePassword = "pa:ss;*";
    OnlineLogin();
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string outer = Unscramble(InputOf(server.requests()[0]), "");
    EXPECT_EQ(outer.substr(0, 6), "a_b_c|");
    EXPECT_EQ(Unscramble(outer.substr(6), LoginKey), "a_b_c|pa_ss__");
    EXPECT_EQ(OnlineUser, "a_b_c");
    const std::string file = ScoreFileText();
    EXPECT_EQ(Unscramble(file.substr(0, file.find("\r\n")), LoginKey), "a_b_c|pa_ss__");
}

// What a refresh submits: the local best goes to the server when it would
// place, when the table is short, or when the table does not exist yet.
TEST_F(OnlineService, RefreshSubmitsTheLocalBestOnlyWhenItBelongs) {
    // thirtyAbove holds thirty scores from 1000 to 1029, all above the local 500. twoAbove holds
    // only two rows. oneBelow holds 29 rows above 500 and a last row at 100, so the local best
    // would place. The error page and the empty body both parse to no rows and still lead to a
    // submit.
    std::string thirtyAbove, twoAbove, oneBelow;
    for (int i = 0; i < 30; ++i) thirtyAbove += Entry(1000 + i, "Top" + std::to_string(i), 1600000000 + i);
    twoAbove = Entry(900, "A", 1600000001) + Entry(800, "B", 1600000002);
    for (int i = 0; i < 30; ++i) oneBelow += Entry(i == 29 ? 100 : 1000 + i, "P", 1600000000 + i);
    const struct {
        const char* what;
        std::string body;
        size_t entries;
        bool submitted;
    } cases[] = {
        {"thirty higher", thirtyAbove, 30, false},
        {"two higher, table short", twoAbove, 2, true},
        {"one of thirty lower", oneBelow, 30, true},
        {"error page", "<html><head><title>404</title></head></html>", 0, true},
        {"empty table", "", 0, true},
    };
    for (const auto& c : cases) {
        // Each case clears the list so its entry count is only what that case's answer produced.
        OnlineList.clear();
        ScriptedServer server(ScriptedServer::Answer(kHead + c.body));
        Use(server);
        Refresh();
        const std::vector<std::string> requests = server.requests();
        // One request means only the table was fetched. Two means the table request was followed
        // by a scores.php submit.
        ASSERT_EQ(requests.size(), c.submitted ? 2u : 1u) << c.what;
        EXPECT_EQ(Path(requests[0]), "//enscore/tables/262/0.txt");
        if (c.submitted) EXPECT_EQ(Path(requests[1]).rfind("//enscore/scores.php?Week=262&Input=", 0), 0u);
        EXPECT_EQ(OnlineList.size(), c.entries) << c.what;
        // A row sent with mode 0 is stored with GameMode ~0, which is -1. The score file tests
        // show records with a negative mode are not written to disk.
        for (const Scores& r : OnlineList) EXPECT_EQ(r.GameMode, ~0);
    }
}

// A row is a record line followed by its statistics line. Spaces around the score and name are
// trimmed. Negative fields read as their absolute values, so -5 gives 5 and -2 gives 2, and mode 3
// is stored as ~3. "1|-2|3" fills Best[1] to Best[3], so Best[4] stays 0. "no bar here" and the
// empty line give no record. "9|Bob" becomes a record even without a statistics line.
TEST_F(OnlineService, TableEntriesReadLikeTheScoreFile) {
    const std::vector<Scores> got =
        TableEntries(" 77|  Ann  |-5|1600000000|-2|3|4|1\n1|-2|3\nno bar here\n\n9|Bob");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Score, 77);
    EXPECT_EQ(got[0].Name, "Ann");
    EXPECT_EQ(got[0].Badges, 5);
    EXPECT_EQ(got[0].Level, 2);
    EXPECT_EQ(got[0].GameMode, ~3);
    EXPECT_EQ(got[0].GameFlags, 4);
    EXPECT_EQ(got[0].Best[2], 2);
    EXPECT_EQ(got[0].Best[4], 0);  // past the last field
    EXPECT_EQ(got[1].Name, "Bob");
    EXPECT_EQ(got[1].GameMode, ~0);
}

// "Other" has mode ~1 and is kept. "Stale" has ~0, the table being refreshed, so it is replaced by
// the fetched "Fresh". PickedRecord pointed at the dropped record and comes back null.
TEST_F(OnlineService, RefreshReplacesOnlyTheShownTable) {
    Scores other;
    other.GameMode = ~1;  // another difficulty's online record stays
    other.Name = "Other";
    OnlineList.push_back(other);
    Scores stale;
    stale.GameMode = ~0;
    stale.Name = "Stale";
    OnlineList.push_back(stale);
    PickedRecord = &OnlineList.back();
    ScriptedServer server(ScriptedServer::Answer(kHead + Entry(10, "Fresh", 5)));
    Use(server);
    Refresh();
    std::vector<std::string> names;
    for (const Scores& r : OnlineList) names.push_back(r.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Fresh", "Other"}));  // newest first
    EXPECT_EQ(PickedRecord, nullptr);
}

TEST_F(OnlineService, OnlineRecordsNeverReachTheScoreFile) {
    std::string body;
    for (int i = 0; i < 5; ++i) body += Entry(9000 + i, "Online" + std::to_string(i), 1800000000 + i);
    ScriptedServer server(ScriptedServer::Answer(kHead + body));
    Use(server);
    Refresh();
    ASSERT_EQ(OnlineList.size(), 5u);
    // The folder name includes the process id, so concurrent test runs do not share a score file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wf-online-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ScoreFilePath = (dir / ScoreFileName).string();
    ASSERT_TRUE(SaveScores());
    std::ifstream in(ScoreFilePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    // The saved bytes are parsed again. Only the local record is found, even though five online
    // records were in memory during the save.
    ReadScoreFileText(bytes);
    ASSERT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(ScoreList.front().Name, "Local");
}

// Dead and hostile servers: the login fails, the table is empty, the local
// best is still offered, and nothing waits past the bounds.
TEST_F(OnlineService, HostileServersOnlyMakeRequestsFail) {
    int freePort = 0;
    {
        ScriptedServer gone(ScriptedServer::Answer(""));
        freePort = gone.port();
    }
    const struct {
        const char* what;
        ScriptedServer::Behaviour behaviour;
    } cases[] = {
        {"silent", ScriptedServer::Silent()},
        {"trickle", ScriptedServer::Trickle()},
        {"flood", ScriptedServer::Flood(10)},
        {"cut in the headers", ScriptedServer::Answer("HTTP/1.0 200 OK\r\nContent-Ty")},
        {"refused", nullptr},
    };
    for (const auto& c : cases) {
        ResetOnlineState();
        OnlineList.clear();
        std::unique_ptr<ScriptedServer> server;
        // The "refused" case has a null behaviour, so no server is started for it.
        if (c.behaviour) {
            server = std::make_unique<ScriptedServer>(c.behaviour);
            Use(*server);
        } else {
            ScoreServer = "127.0.0.1:" + std::to_string(freePort);
        }
        // steady_clock is used so that changes to the wall clock cannot distort the 15-second
        // bound.
        const auto start = std::chrono::steady_clock::now();
        OnlineLogin();
        EXPECT_EQ(OnlineLoginFailed, 1) << c.what;
        // Every failure, whether silence, a flood or a refused connection, is reported with the
        // same text as a rejected password.
        EXPECT_EQ(LoginFailureText(), "WRONG PASSWORD");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0) << c.what;
        const std::string body = FetchTable("0");
        EXPECT_EQ(body, "") << c.what;
        EXPECT_TRUE(TableEntries(body).empty());
    }
}

// A bare host gets port 80. Ports are accepted from 1 to 65535, so 0 and 65536 fail, as do an
// empty host, an empty port and a port with non-digits. host and port are only compared when
// parsing succeeds.
TEST(ScoreServerText, HostAndPort) {
    const struct {
        std::string text;
        bool ok;
        std::string host;
        int port;
    } cases[] = {
        {"scores.example", true, "scores.example", 80}, {"scores.example:8080", true, "scores.example", 8080},
        {"127.0.0.1:1", true, "127.0.0.1", 1},         {"", false, "", 80},
        {":80", false, "", 80},                         {"h:0", false, "h", 0},
        {"h:65536", false, "h", 65536},                 {"h:", false, "h", 80},
        {"h:8x", false, "h", 80},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = -1;
        EXPECT_EQ(ParseScoreServer(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

// Each "\n\n" flips a switch, and text is kept only while the switch is on. For "h\n\na\n\nb\n\nc"
// the switch turns on after h, keeps a, turns off, skips b, then turns on again and keeps c,
// giving "ac".
TEST(AnswerBodyText, TextBetweenTheFirstAndSecondBlankLine) {
    const struct {
        std::string answer, body;
    } cases[] = {
        {"HTTP/1.0 200 OK\nA: b\n\nbody\nmore\n\ntrailer", "body\nmore"},
        {"HTTP/1.0 200 OK\nA: b\n\nbody", "body"},
        {"no blank line at all", ""},
        {"", ""},
        {"h\n\n\nx", "\nx"},     // three LFs: one pair flips, the third is body
        {"h\n\na\n\nb\n\nc", "ac"},  // the switch flips at every pair
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerBody(c.answer), c.body) << c.answer;
}

}  // namespace
}  // namespace wf
