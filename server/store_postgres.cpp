// The shared store for several server instances: PostgreSQL through libpq.
// Every statement is prepared on the connection; a submission is one
// statement (the insert of the submission and the update of the best in one
// CTE), so it is atomic without a transaction block and durable when
// answered (synchronous_commit is left on). Names travel as LATIN1, the
// game's 8-bit text, whatever the database's own encoding.
#include <libpq-fe.h>

#include <chrono>
#include <memory>

#include "server/store.h"

namespace zs {

namespace {

// Run in one PQexec, which stops at the first failing statement. client_min_messages hides the
// notices that IF NOT EXISTS raises for objects already there. The columns match the SQLite
// schema, with BIGINT for 64-bit values and BIGSERIAL ids.
const char* const kSchema = R"SQL(
SET client_min_messages TO warning;
CREATE TABLE IF NOT EXISTS users(
  name TEXT PRIMARY KEY, hash TEXT NOT NULL, created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  id BIGSERIAL PRIMARY KEY, week INTEGER NOT NULL, tbl BIGINT NOT NULL, username TEXT NOT NULL,
  name TEXT NOT NULL, score BIGINT NOT NULL, badges INTEGER NOT NULL, stamp BIGINT NOT NULL,
  level INTEGER NOT NULL, mode INTEGER NOT NULL, flags INTEGER NOT NULL, quit INTEGER NOT NULL,
  stats TEXT NOT NULL, received BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS scores_by_user ON scores(week, tbl, username);
CREATE TABLE IF NOT EXISTS best(
  week INTEGER NOT NULL, tbl BIGINT NOT NULL, username TEXT NOT NULL,
  name TEXT NOT NULL, score BIGINT NOT NULL, badges INTEGER NOT NULL, stamp BIGINT NOT NULL,
  level INTEGER NOT NULL, mode INTEGER NOT NULL, flags INTEGER NOT NULL, quit INTEGER NOT NULL,
  stats TEXT NOT NULL, received BIGINT NOT NULL,
  PRIMARY KEY(week, tbl, username));
CREATE INDEX IF NOT EXISTS best_rank ON best(week, tbl, score DESC, received);
)SQL";

// Instances starting together would race on CREATE TABLE IF NOT EXISTS (its
// catalogue insert is not idempotent under concurrency): the schema is
// created under one advisory lock.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(262000262)";
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(262000262)";

// A named statement prepared on every connection and reconnection; `params` is the count of $n
// placeholders given to PQprepare.
struct Prepared {
    const char* name;
    const char* sql;
    int params;
};

// add_score binds its 13 values once for both tables. The update of best runs only when the new
// score is strictly higher, so with a best of 500 another 500 keeps the earlier row and its
// received time, which preserves first-reached order. table breaks full ties by username so the
// order is stable.
const Prepared kStatements[] = {
    {"find_user", "SELECT hash FROM users WHERE name = $1", 1},
    {"add_user", "INSERT INTO users(name, hash, created) VALUES($1, $2, $3) ON CONFLICT(name) DO NOTHING", 3},
    {"add_score",
     "WITH kept AS (INSERT INTO scores(week, tbl, username, name, score, badges, stamp, level, mode, flags, quit, "
     "stats, received) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)) "
     "INSERT INTO best(week, tbl, username, name, score, badges, stamp, level, mode, flags, quit, stats, received) "
     "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) "
     "ON CONFLICT(week, tbl, username) DO UPDATE SET name = excluded.name, score = excluded.score, badges = "
     "excluded.badges, stamp = excluded.stamp, level = excluded.level, mode = excluded.mode, flags = excluded.flags, "
     "quit = excluded.quit, stats = excluded.stats, received = excluded.received WHERE excluded.score > best.score",
     13},
    {"table",
     "SELECT score, name, badges, stamp, level, mode, flags, quit, stats FROM best "
     "WHERE week = $1 AND tbl = $2 ORDER BY score DESC, received, username LIMIT $3",
     3},
    {"count", "SELECT count(*) FROM scores WHERE week = $1 AND tbl = $2 AND username = $3 AND score = $4", 4},
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Wall-clock microseconds: the received column stores them whole, users.created stores whole
// seconds.
int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Results are requested in text form, so numbers are parsed from their decimal text.
int64_t Int(const PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

class PostgresStore final : public Store {
public:
    ~PostgresStore() override { PQfinish(conn_); }

    // Connects, creates the schema under the advisory lock, then prepares the statements. The
    // statements come after the schema because preparing checks that the tables they name exist.
    bool Open(const std::string& conninfo, std::string& error) {
        conninfo_ = conninfo;
        if (!Connect(error)) return false;
        Result lock(PQexec(conn_, kSchemaLock), PQclear);
        Result schema(PQexec(conn_, kSchema), PQclear);
        const bool ok = PQresultStatus(schema.get()) == PGRES_COMMAND_OK;
        // The message is taken before the unlock runs, while it still describes the schema
        // failure.
        if (!ok) error = std::string("cannot create the schema: ") + PQerrorMessage(conn_);
        // Released whether or not the schema succeeded, so instances waiting in kSchemaLock go on.
        Result unlock(PQexec(conn_, kSchemaUnlock), PQclear);
        return ok && PrepareAll(error);
    }

    // The name is passed as a text parameter; exactly one row means known, since name is the
    // primary key.
    bool FindUser(const std::string& name, std::string& hash, bool& found) override {
        const char* values[] = {name.c_str()};
        Result r = Run("find_user", values, 1, true);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return false;
        found = PQntuples(r.get()) == 1;
        if (found) hash = PQgetvalue(r.get(), 0, 0);
        return true;
    }

    bool AddUser(const std::string& name, std::string& hash, bool& created) override {
        const std::string now = std::to_string(NowMicros() / 1000000);
        const char* values[] = {name.c_str(), hash.c_str(), now.c_str()};
        // A repeated insert is harmless (DO NOTHING), so it may be retried.
        Result r = Run("add_user", values, 3, true);
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return false;
        // PQcmdTuples gives the inserted row count as text: "1" when added, "0" when the name
        // already existed and DO NOTHING applied.
        created = std::string(PQcmdTuples(r.get())) == "1";
        if (created) return true;
        bool found = false;
        // The name is taken, so `hash` is replaced by the stored one; the result is also false
        // when the reread finds no row.
        return FindUser(name, hash, found) && found;
    }

    bool AddScore(int week, int64_t table, const std::string& user, const wf::Scores& rec) override {
        // The order follows $1 to $13 of add_score. The 13th, the receive time, also breaks equal
        // scores in best_rank.
        const std::string v[] = {std::to_string(week),      std::to_string(table),     user,
                                 rec.Name,                  std::to_string(rec.Score), std::to_string(rec.Badges),
                                 std::to_string(rec.Timestamp), std::to_string(rec.Level), std::to_string(rec.GameMode),
                                 std::to_string(rec.GameFlags), std::to_string(rec.Quit), JoinStats(rec),
                                 std::to_string(NowMicros())};
        const char* values[13];
        for (int i = 0; i < 13; ++i) values[i] = v[i].c_str();
        // Not retried: when the connection breaks after the commit the
        // submission may be kept, and a retry would keep it twice. The client
        // is told it failed; it never counts on a submission's answer.
        Result r = Run("add_score", values, 13, false);
        return PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    }

    bool Table(int week, int64_t table, int limit, std::vector<wf::Scores>& out) override {
        out.clear();
        // `limit` travels as text like every other parameter and becomes LIMIT $3.
        const std::string v[] = {std::to_string(week), std::to_string(table), std::to_string(limit)};
        const char* values[] = {v[0].c_str(), v[1].c_str(), v[2].c_str()};
        Result r = Run("table", values, 3, true);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return false;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            wf::Scores s;
            s.Score = Int(r.get(), row, 0);
            s.Name = PQgetvalue(r.get(), row, 1);
            s.Badges = int32_t(Int(r.get(), row, 2));
            s.Timestamp = Int(r.get(), row, 3);
            s.Level = int32_t(Int(r.get(), row, 4));
            s.GameMode = int32_t(Int(r.get(), row, 5));
            s.GameFlags = int32_t(Int(r.get(), row, 6));
            s.Quit = int32_t(Int(r.get(), row, 7));
            SplitStats(PQgetvalue(r.get(), row, 8), s);
            out.push_back(std::move(s));
        }
        return true;
    }

    // count(*) always yields one row; the check on PQntuples guards the parse of row 0.
    bool CountScores(int week, int64_t table, const std::string& user, int64_t score, int64_t& count) override {
        const std::string v[] = {std::to_string(week), std::to_string(table), user, std::to_string(score)};
        const char* values[] = {v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str()};
        Result r = Run("count", values, 4, true);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return false;
        count = Int(r.get(), 0, 0);
        return true;
    }

    // Goes straight to the connection rather than through Run, so a lost connection shows as false
    // here and is not re-established.
    bool Ping() override {
        Result r(PQexec(conn_, "SELECT 1"), PQclear);
        return PQresultStatus(r.get()) == PGRES_TUPLES_OK;
    }

private:
    bool Connect(std::string& error) {
        // Frees the earlier connection, since Run calls this again after a loss.
        PQfinish(conn_);
        // A bounded wait for the database; libpq otherwise waits as long as TCP does.
        const std::string info = conninfo_ + (conninfo_.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=5";
        conn_ = PQconnectdb(info.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn_);
            return false;
        }
        if (PQsetClientEncoding(conn_, "LATIN1") != 0) {
            error = "cannot set the LATIN1 client encoding";
            return false;
        }
        return true;
    }

    // Prepared statements belong to a session, so after a reconnection all of them must be
    // prepared again. The first failure stops the loop and names its statement.
    bool PrepareAll(std::string& error) {
        for (const Prepared& p : kStatements) {
            Result r(PQprepare(conn_, p.name, p.sql, p.params, nullptr), PQclear);
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
                error = std::string("cannot prepare ") + p.name + ": " + PQerrorMessage(conn_);
                return false;
            }
        }
        return true;
    }

    // One reconnection when the connection was lost (a database restart),
    // then the statement once more if it may be repeated.
    Result Run(const char* name, const char* const* values, int count, bool mayRepeat) {
        // Parameters go as text and the server infers their types. A failed statement on a healthy
        // connection is returned as is.
        Result r(PQexecPrepared(conn_, name, count, values, nullptr, nullptr, 0), PQclear);
        // Only a broken connection leads on; SQL errors such as a constraint failure return here.
        if (PQstatus(conn_) == CONNECTION_OK) return r;
        std::string error;
        // The reconnection happens even when the statement may not be repeated, so the next call
        // finds a working session; the caller then sees the first, failed result.
        if (!Connect(error) || !PrepareAll(error) || !mayRepeat) return r;
        // Exactly one retry: a second loss is returned to the caller.
        return Result(PQexecPrepared(conn_, name, count, values, nullptr, nullptr, 0), PQclear);
    }

    // Kept so Connect can rebuild the connection with the same settings.
    std::string conninfo_;
    PGconn* conn_ = nullptr;
};

}  // namespace

// Null with `error` set when connecting, the schema or a prepare fails; the half-built store is
// freed on return.
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, std::string& error) {
    auto store = std::make_unique<PostgresStore>();
    if (!store->Open(conninfo, error)) return nullptr;
    return store;
}

}  // namespace zs
