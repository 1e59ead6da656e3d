// Several server instances on one PostgreSQL database: concurrent
// submissions through both, each answered one kept exactly once, and a user
// registered through one instance known to the other.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "server/store.h"
#include "tests/server/harness.h"

namespace {

using namespace zs_test;

TEST(PostgresService, TwoInstancesShareUsersAndKeepEverySubmissionOnce) {
    if (!PgCluster::Available())
        GTEST_SKIP() << "PostgreSQL 15 binaries are absent (" << PgCluster::kBin
                     << "); `make test` installs the package postgresql";
    PgCluster cluster;
    std::string error;
    ASSERT_TRUE(cluster.Start(error)) << error;
    TempDir dir;
    ServerProcess a, b;
    // Started together: both create the schema at once.
    ASSERT_TRUE(a.Start(dir.path(), {"--db", cluster.Url(), "--workers", "6"})) << a.Log();
    ASSERT_TRUE(b.Start(dir.path(), {"--db", cluster.Url(), "--workers", "6"})) << b.Log();
    const std::string key = GameKey();

    // Registered through one, known to the other; a second registration of
    // the same name with another password is refused.
    ASSERT_EQ(GameGet(a.port(), LoginPath(LoginPayload("shared1", "secret", key))).rfind("Welcome!|", 0), 0u)
        << a.Log();
    EXPECT_EQ(GameGet(b.port(), LoginPath(LoginPayload("shared1", "secret", key))).rfind("Password Correct|", 0), 0u);
    EXPECT_FALSE(LoginSucceeded(GameGet(b.port(), LoginPath(LoginPayload("shared1", "other", key)))));
    ASSERT_TRUE(LoginSucceeded(GameGet(b.port(), LoginPath(LoginPayload("shared2", "secret", key)))));

    std::mutex mutex;
    std::vector<std::pair<std::string, int64_t>> answered;
    std::vector<std::thread> senders;
    constexpr int kPerThread = 40;
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&, t] {
            const int port = t % 2 ? b.port() : a.port();
            const std::string user = t % 4 < 2 ? "shared1" : "shared2";
            for (int i = 0; i < kPerThread; ++i) {
                const int64_t score = 10000 * (t + 1) + i;
                const std::string body =
                    GameGet(port, SubmitPath(ScorePayload(user, "secret", MakeRecord(score, user, 1, 2, 0), key)));
                if (body == "Score Stored") {
                    std::lock_guard lock(mutex);
                    answered.emplace_back(user, score);
                }
            }
        });
    }
    for (auto& s : senders) s.join();
    EXPECT_EQ(answered.size(), 8u * kPerThread) << a.Log() << b.Log();

    auto store = zs::OpenPostgresStore(cluster.Url(), error);
    ASSERT_TRUE(store) << error;
    for (const auto& [user, score] : answered) {
        int64_t count = -1;
        ASSERT_TRUE(store->CountScores(262, 1 + 200, user, score, count));
        EXPECT_EQ(count, 1) << user << " " << score;
    }
    // Both instances list the same table: each user's best, highest first.
    const std::string tableA = GameGet(a.port(), TablePath(201));
    EXPECT_EQ(tableA, GameGet(b.port(), TablePath(201)));
    EXPECT_EQ(tableA.rfind("80039|shared2|", 0), 0u) << tableA;
    EXPECT_NE(tableA.find("\n60039|shared1|"), std::string::npos) << tableA;

    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(b.Stop(), 0);
}

TEST(PostgresService, LatinOneNamesComeBackByteForByte) {
    if (!PgCluster::Available()) GTEST_SKIP() << "PostgreSQL 15 binaries are absent";
    PgCluster cluster;
    std::string error;
    ASSERT_TRUE(cluster.Start(error)) << error;
    auto store = zs::OpenPostgresStore(cluster.Url(), error);
    ASSERT_TRUE(store) << error;
    const wf::Scores r = MakeRecord(55, "Zo\xEB \xC9lan");  // Latin-1 e-diaeresis, E-acute
    ASSERT_TRUE(store->AddScore(262, 0, "zoe1", r));
    // User names too: the game types Latin-1.
    std::string hash = "h1";
    bool created = false, found = false;
    ASSERT_TRUE(store->AddUser("Jos\xE9", hash, created));
    EXPECT_TRUE(created);
    ASSERT_TRUE(store->FindUser("Jos\xE9", hash, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(hash, "h1");
    std::vector<wf::Scores> table;
    ASSERT_TRUE(store->Table(262, 0, 30, table));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Name, r.Name);
    EXPECT_EQ(table[0].Best, r.Best);
}

}  // namespace
