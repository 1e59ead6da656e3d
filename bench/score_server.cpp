// Load on the score server over loopback: many client threads, each making
// the game's one-request connections, against a server this program starts
// (SQLite in a temporary folder; PostgreSQL on a throwaway cluster). Reports
// requests per second and the 50th and 99th percentile latency in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "tests/server/harness.h"

namespace {

using namespace zs_test;

constexpr int kClients = 32;
constexpr int kFetchesPerClient = 150;
constexpr int kSubmitClients = 16;
constexpr int kSubmitsPerClient = 25;
constexpr int64_t kTable = 0;

struct Running {
    std::unique_ptr<PgCluster> cluster;
    TempDir dir;
    ServerProcess server;
    bool ok = false;
    std::string why;
};

// One server per back end for the whole run, its table filled with 30
// players' best so every fetch carries a full answer.
Running& ServerFor(bool postgres) {
    static std::unique_ptr<Running> sqlite, pg;
    std::unique_ptr<Running>& slot = postgres ? pg : sqlite;
    if (slot) return *slot;
    slot = std::make_unique<Running>();
    Running& r = *slot;
    std::string db = "sqlite:" + r.dir.path() + "/bench.db";
    if (postgres) {
        if (!PgCluster::Available()) {
            r.why = "PostgreSQL binaries absent";
            return r;
        }
        r.cluster = std::make_unique<PgCluster>();
        if (!r.cluster->Start(r.why)) return r;
        db = r.cluster->Url();
    }
    if (!r.server.Start(r.dir.path(), {"--db", db, "--no-access-log", "--workers", "16", "--failed-login-limit", "100000"})) {
        r.why = "server did not start: " + r.server.Log();
        return r;
    }
    const std::string key = GameKey();
    for (int k = 0; k < kClients; ++k) {
        const std::string user = "bench" + std::to_string(k);
        if (!LoginSucceeded(GameGet(r.server.port(), LoginPath(LoginPayload(user, "secret", key))))) {
            r.why = "login failed";
            return r;
        }
        GameGet(r.server.port(), SubmitPath(ScorePayload(user, "secret", MakeRecord(1000 + k, user), key)));
    }
    r.ok = true;
    return r;
}

double Percentile(std::vector<double>& ms, double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
}

// `clients` threads, `each` requests apiece, `path(client, i)` the request.
template <typename PathOf>
void Load(benchmark::State& state, bool postgres, int clients, int each, PathOf path, const std::string& expect) {
    Running& r = ServerFor(postgres);
    if (!r.ok) {
        state.SkipWithError(r.why.c_str());
        return;
    }
    std::vector<double> all;
    double seconds = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies{size_t(clients)};
        std::atomic<int64_t> failed{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                for (int i = 0; i < each; ++i) {
                    const auto t0 = Clock::now();
                    const std::string body = GameGet(r.server.port(), path(c, i));
                    latencies[size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (body.find(expect) == std::string::npos) ++failed;
                }
            });
        }
        for (auto& t : threads) t.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        failures += failed;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    }
    state.counters["req_per_s"] = double(all.size()) / seconds;
    state.counters["p50_ms"] = Percentile(all, 0.50);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["failed"] = double(failures);
}

void TableFetch(benchmark::State& state) {
    Load(state, state.range(0) == 1, kClients, kFetchesPerClient, [](int, int) { return TablePath(kTable); }, "|");
}

void Submission(benchmark::State& state) {
    static std::atomic<int64_t> serial{0};
    const std::string key = GameKey();
    Load(
        state, state.range(0) == 1, kSubmitClients, kSubmitsPerClient,
        [&](int c, int) {
            const std::string user = "bench" + std::to_string(c);
            // Scores below the table's bests: the kept table stays as it is.
            return SubmitPath(ScorePayload(user, "secret", MakeRecord(++serial % 500, user), key));
        },
        "Score Stored");
}

// Argument: 0 SQLite, 1 PostgreSQL. Three bounded rounds each.
BENCHMARK(TableFetch)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Submission)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
