// Requests the game never sends, a slow client and a kill -9: each is
// answered with a failure or cut off, nothing is stored, and the server
// goes on serving; no answered submission is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "server/store.h"
#include "tests/server/harness.h"

namespace {

using namespace zs_test;

// The server's read timeout, passed in SetUp; the slow-client test expects to be cut off within
// its 8 s bound, well before a byte-by-byte request would finish.
constexpr int kReadTimeoutMs = 1000;

// Each test gets its own temporary folder and SQLite file, a four-worker server, and player1
// logged in before the test body runs.
class Abuse : public ::testing::Test {
protected:
    void SetUp() override {
        dbPath = dir.path() + "/scores.db";
        ASSERT_TRUE(server.Start(dir.path(), {"--db", "sqlite:" + dbPath, "--workers", "4", "--read-timeout-ms",
                                              std::to_string(kReadTimeoutMs), "--failed-login-limit", "1000"}))
            << server.Log();
        // Logging in first creates player1 with the password "secret", which every later "Score
        // Stored" check depends on; LoginSucceeded accepts both the first-login and
        // returning-login answers.
        ASSERT_TRUE(LoginSucceeded(GameGet(server.port(), LoginPath(LoginPayload("player1", "secret", key)))));
    }
    // Opens the database on its own connection and counts player1's rows for week 262 and `table`
    // at `score`; -1 when the store cannot be opened or counted, so any expected 0 or 1 then
    // fails.
    int64_t Stored(int64_t score, int64_t table = 0, const std::string& user = "player1") {
        std::string error;
        auto store = zs::OpenSqliteStore(dbPath, error);
        int64_t count = -1;
        if (!store || !store->CountScores(262, table, user, score, count)) return -1;
        return count;
    }

    TempDir dir;
    std::string dbPath;
    std::string key = GameKey();
    ServerProcess server;
};

TEST_F(Abuse, BadRequestsAreRefusedAndNothingIsStored) {
    const wf::Scores r = MakeRecord(31337, "Mallory");
    const std::string good = ScorePayload("player1", "secret", r, key);
    std::string flipped = good;
    // Always changes index 40, and to another hex letter, so only the checksum can fail.
    flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
    std::string nonHex = good;
    // 'G' is no hex digit, so the payload no longer decodes.
    nonHex[20] = 'G';
    wf::Scores sqlUserRecord = r;
    const std::string pathOf1MB = SubmitPath(good + std::string(1 << 20, 'A'));
    // A score text with the 30 statistics cut to 29.
    std::string line = wf::ScoreLine(r);
    line.replace(line.find(wf::ScoreSeparator), 13, std::string("|") + wf::ScoreSeparator + "|");
    // Built by hand the way ScorePayload builds it, so the text after the last '|' (the final
    // statistic) can be dropped before scrambling.
    const std::string missing = wf::Scramble(
        "player1|" + wf::Scramble("player1|secret", wf::LoginKey) + "|" + line.substr(0, line.rfind('|')), key);

    // Each entry's bytes go out on a fresh connection. The binary case needs the length 6 because
    // of the embedded NUL, which would otherwise end the literal.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"wrong week in the query", GameRequestBytes(SubmitPath(good, 263))},
        {"other week's key", GameRequestBytes(SubmitPath(ScorePayload("player1", "secret", r, GameKey(263))))},
        {"non-hex payload", GameRequestBytes(SubmitPath(nonHex))},
        {"bad checksum", GameRequestBytes(SubmitPath(flipped))},
        {"1 MB query", GameRequestBytes(pathOf1MB)},
        {"missing statistic", GameRequestBytes(SubmitPath(missing))},
        {"missing Input key", GameRequestBytes("/enscore/scores.php?Week=262")},
        {"user name of 200",
         GameRequestBytes(SubmitPath(ScorePayload(std::string(200, 'u'), "secret", r, key)))},
        {"SQL in the user name",
         GameRequestBytes(SubmitPath(ScorePayload("p1'); DELETE FROM scores;--", "secret", sqlUserRecord, key)))},
        {"POST", "POST " + SubmitPath(good) + " HTTP/1.0\nContent-Length: 0\n\n"},
        {"binary", std::string("\0\x01\x02\xff\n\n", 6)},
    };
    for (const auto& c : cases) {
        // Empty when the connection failed or the server closed without answering.
        const std::string raw = Exchange(server.port(), c.bytes);
        const std::string body = GameBody(GameAnswerText(raw));
        // Refused: an error status, or the connection cut without an answer.
        EXPECT_TRUE(raw.empty() || StatusOf(raw) >= 400) << c.name << ": " << raw.substr(0, 200);
        EXPECT_NE(body, "Score Stored") << c.name;
        EXPECT_EQ(body.find("\n\n"), std::string::npos) << c.name;
    }
    // The 1 MB and SQL-user cases carry the same record, so a count of 0 here covers them too.
    EXPECT_EQ(Stored(31337), 0);
    // An empty table is answered with an HTML page, so "<HEAD>" means table 0 has no entries.
    EXPECT_NE(GameGet(server.port(), TablePath(0)).find("<HEAD>"), std::string::npos) << "table still empty";

    // Unharmed: the same submission, well formed, is stored.
    EXPECT_EQ(GameGet(server.port(), SubmitPath(good)), "Score Stored") << server.Log();
    // Exactly one row: none of the refused copies went in, and the good one went in once.
    EXPECT_EQ(Stored(31337), 1);
}

TEST_F(Abuse, SqlInARecordNameIsKeptAsText) {
    const wf::Scores r = MakeRecord(4242, "x'); DROP TABLE best;--");
    ASSERT_EQ(GameGet(server.port(), SubmitPath(ScorePayload("player1", "secret", r, key))), "Score Stored");
    const std::string table = GameGet(server.port(), TablePath(0));
    // rfind at position 0 checks that the table text begins with the score and the name, quotes
    // and all, verbatim.
    EXPECT_EQ(table.rfind("4242|x'); DROP TABLE best;--|", 0), 0u) << table;
}

TEST_F(Abuse, ASlowClientIsCutOffAndOthersAreServedMeanwhile) {
    const int fd = ConnectLoopback(server.port());
    ASSERT_GE(fd, 0);
    const std::string request = GameRequestBytes(TablePath(0));
    // One byte every 250 ms would need about 12 s for the whole request.
    size_t sent = 0;
    bool cut = false;
    std::string answer;
    const auto started = Clock::now();
    // One byte out, then up to 250 ms of waiting; anything readable means the server answered or
    // closed.
    for (; sent < request.size(); ++sent) {
        // A failed send means the server already closed; MSG_NOSIGNAL keeps that from raising
        // SIGPIPE in the test.
        if (send(fd, &request[sent], 1, MSG_NOSIGNAL) != 1) {
            cut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 250) > 0) {
            answer = ReadToClose(fd, 2000);
            cut = true;
            break;
        }
        // Runs once, after the third byte, while the slow connection is still held open.
        if (sent == 2) {
            // Another client is served while this one dawdles.
            EXPECT_NE(GameGet(server.port(), TablePath(0)).find("<HEAD>"), std::string::npos);
        }
    }
    close(fd);
    EXPECT_TRUE(cut) << "the whole request went through, byte by byte";
    EXPECT_LT(sent, request.size());
    // Either a silent close or a 408 answer counts as cut off.
    EXPECT_TRUE(answer.empty() || StatusOf(answer) == 408) << answer;
    // Far inside the time a whole request needed; not a speed measure.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(8));
    EXPECT_NE(GameGet(server.port(), TablePath(0)).find("<HEAD>"), std::string::npos) << "still serving";
}

TEST_F(Abuse, KillNineLosesNoAnsweredSubmission) {
    std::mutex mutex;
    std::vector<int64_t> answered;
    std::atomic<bool> stop{false};
    std::atomic<int> acknowledged{0};
    const int port = server.port();
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            for (int64_t i = 0; i < 100000 && !stop; ++i) {
                // Disjoint ranges per thread keep every score unique, e.g. thread 2, i = 5 gives
                // 3000005.
                const int64_t score = 1000000 * (t + 1) + i;
                const std::string body = GameGet(port, SubmitPath(ScorePayload("player1", "secret", MakeRecord(score, "K"), key)));
                // Only acknowledged scores are recorded; the mutex guards the vector shared by the
                // three threads.
                if (body == "Score Stored") {
                    std::lock_guard lock(mutex);
                    answered.push_back(score);
                    ++acknowledged;
                } else if (body.empty()) {
                    return;  // the server is gone
                }
            }
        });
    }
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (acknowledged < 60 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int status = server.Stop(SIGKILL);
    // Set only after the kill, so senders mid-request see the failure or stop at their next check.
    stop = true;
    for (auto& s : senders) s.join();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(answered.size(), 60u);
    std::string error;
    auto store = zs::OpenSqliteStore(dbPath, error);
    ASSERT_TRUE(store) << error;
    // Reopening the file after SIGKILL, each acknowledged score must be stored exactly once.
    for (int64_t score : answered) {
        int64_t count = -1;
        ASSERT_TRUE(store->CountScores(262, 0, "player1", score, count));
        EXPECT_EQ(count, 1) << score;
    }
}

}  // namespace
