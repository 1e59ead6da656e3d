// The embedded store: one SQLite file in WAL mode, so readers never wait for
// the one writer. synchronous=FULL syncs the WAL at every commit: an answered
// submission survives kill -9 (NORMAL would too, the kernel holds the WAL
// pages) and also a power cut, which NORMAL would not promise. The cost is
// one fsync per submission; table fetches do not pay it.
#include <sqlite3.h>

#include <chrono>
#include <mutex>

#include "server/store.h"

namespace zs {

namespace {

// Same tables as the PostgreSQL store, in SQLite types. IF NOT EXISTS lets each worker's
// connection run it on open. best holds one row per week, table and user, and the table answer is
// read from it.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users(
  name TEXT PRIMARY KEY, hash TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  id INTEGER PRIMARY KEY, week INTEGER NOT NULL, tbl INTEGER NOT NULL, username TEXT NOT NULL,
  name TEXT NOT NULL, score INTEGER NOT NULL, badges INTEGER NOT NULL, stamp INTEGER NOT NULL,
  level INTEGER NOT NULL, mode INTEGER NOT NULL, flags INTEGER NOT NULL, quit INTEGER NOT NULL,
  stats TEXT NOT NULL, received INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS scores_by_user ON scores(week, tbl, username);
CREATE TABLE IF NOT EXISTS best(
  week INTEGER NOT NULL, tbl INTEGER NOT NULL, username TEXT NOT NULL,
  name TEXT NOT NULL, score INTEGER NOT NULL, badges INTEGER NOT NULL, stamp INTEGER NOT NULL,
  level INTEGER NOT NULL, mode INTEGER NOT NULL, flags INTEGER NOT NULL, quit INTEGER NOT NULL,
  stats TEXT NOT NULL, received INTEGER NOT NULL,
  PRIMARY KEY(week, tbl, username));
CREATE INDEX IF NOT EXISTS best_rank ON best(week, tbl, score DESC, received);
)SQL";

// SQLite lets one writer in at a time and makes the others poll with
// growing sleeps (up to 100 ms each), which put p99 submission latency near a
// second under load. The workers of one process queue on this instead; the
// busy time-out stays for another process on the same file.
std::mutex writers;

// Wall-clock microseconds for received; users.created stores whole seconds of it.
int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Owns one prepared statement and finalizes it on destruction. Copying is deleted so no statement
// is finalized twice.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived, since each one is reused for
    // the life of the connection.
    bool Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK; }
    sqlite3_stmt* get() { return stmt_; }
    // Clears the bindings and the result so the statement is ready again.
    sqlite3_stmt* Fresh() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return stmt_;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound string may be destroyed before
    // the step. The explicit length keeps every byte, a zero byte included.
    void Text(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
    void Int(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A NULL column gives an empty string. The length comes from column_bytes, read after column_text
// so it measures that text form, and the text is not cut at an embedded zero.
std::string ColumnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

class SqliteStore final : public Store {
public:
    // close_v2 waits for the statements, which are finalized after the body.
    ~SqliteStore() override { sqlite3_close_v2(db_); }

    // Opens or creates the file, sets it up, creates the schema and prepares the statements.
    // Returns false with `error` describing the step that failed.
    bool Open(const std::string& path, std::string& error) {
        // NOMUTEX drops SQLite's per-connection locking; each connection serves one worker, and
        // the writers mutex orders writes across them.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // db_ may be set even when the open fails; the destructor closes it.
            error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
            return false;
        }
        // A lock held by another process on the file is retried for up to 10 s before the step
        // fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 10000);
        const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;";
        if (!Exec(setup, error) || !Exec(kSchema, error)) return false;
        // The chain stops at the first statement that fails to prepare, so errmsg below describes
        // that one.
        const bool ok =
            findUser_.Prepare(db_, "SELECT hash FROM users WHERE name = ?1") &&
            addUser_.Prepare(db_, "INSERT INTO users(name, hash, created) VALUES(?1, ?2, ?3) ON CONFLICT(name) DO NOTHING") &&
            begin_.Prepare(db_, "BEGIN IMMEDIATE") && commit_.Prepare(db_, "COMMIT") &&
            rollback_.Prepare(db_, "ROLLBACK") &&
            addScore_.Prepare(db_,
                              "INSERT INTO scores(week, tbl, username, name, score, badges, stamp, level, mode, flags, "
                              "quit, stats, received) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)") &&
            addBest_.Prepare(db_,
                             "INSERT INTO best(week, tbl, username, name, score, badges, stamp, level, mode, flags, "
                             "quit, stats, received) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) "
                             "ON CONFLICT(week, tbl, username) DO UPDATE SET name = excluded.name, score = "
                             "excluded.score, badges = excluded.badges, stamp = excluded.stamp, level = excluded.level, "
                             "mode = excluded.mode, flags = excluded.flags, quit = excluded.quit, stats = "
                             "excluded.stats, received = excluded.received WHERE excluded.score > best.score") &&
            table_.Prepare(db_,
                           "SELECT score, name, badges, stamp, level, mode, flags, quit, stats FROM best "
                           "WHERE week = ?1 AND tbl = ?2 ORDER BY score DESC, received, username LIMIT ?3") &&
            count_.Prepare(db_,
                           "SELECT count(*) FROM scores WHERE week = ?1 AND tbl = ?2 AND username = ?3 AND score = ?4");
        if (!ok) error = std::string("cannot prepare statements: ") + sqlite3_errmsg(db_);
        return ok;
    }

    // No row gives found false and success; any other step result is a failure. The reset ends the
    // read so it stops holding its snapshot.
    bool FindUser(const std::string& name, std::string& hash, bool& found) override {
        sqlite3_stmt* s = findUser_.Fresh();
        findUser_.Text(1, name);
        const int rc = sqlite3_step(s);
        found = rc == SQLITE_ROW;
        if (found) hash = ColumnText(s, 0);
        sqlite3_reset(s);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    bool AddUser(const std::string& name, std::string& hash, bool& created) override {
        // Held only for the insert and the change count, not for the reread of a taken name.
        std::unique_lock lock(writers);
        sqlite3_stmt* s = addUser_.Fresh();
        addUser_.Text(1, name);
        addUser_.Text(2, hash);
        addUser_.Int(3, NowMicros() / 1000000);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return false;
        // changes counts the rows the last insert added: 1 when inserted, 0 when DO NOTHING
        // applied to a taken name.
        created = sqlite3_changes(db_) == 1;
        lock.unlock();
        if (created) return true;
        bool found = false;
        // `hash` becomes the stored one; the result is also false when no row is found.
        return FindUser(name, hash, found) && found;
    }

    bool AddScore(int week, int64_t table, const std::string& user, const wf::Scores& r) override {
        // Holding the mutex from BEGIN IMMEDIATE to COMMIT keeps this process's workers from
        // polling each other for the write lock.
        std::lock_guard lock(writers);
        // IMMEDIATE takes the write lock at once, so neither insert can fail as busy halfway
        // through.
        if (!Step(begin_)) return false;
        const int64_t now = NowMicros();
        // Both statements take the same 13 values in the same order, so one loop binds them; one
        // `now` makes scores.received and best.received equal.
        const std::string stats = JoinStats(r);
        for (Statement* st : {&addScore_, &addBest_}) {
            st->Fresh();
            st->Int(1, week);
            st->Int(2, table);
            st->Text(3, user);
            st->Text(4, r.Name);
            st->Int(5, r.Score);
            st->Int(6, r.Badges);
            st->Int(7, r.Timestamp);
            st->Int(8, r.Level);
            st->Int(9, r.GameMode);
            st->Int(10, r.GameFlags);
            st->Int(11, r.Quit);
            st->Text(12, stats);
            st->Int(13, now);
            if (!Step(*st)) {
                // A failed insert undoes the other, so a submission is kept in both tables or in
                // neither.
                Step(rollback_);
                return false;
            }
        }
        if (Step(commit_)) return true;
        // A failed COMMIT can leave the transaction open; the rollback ends it so the next BEGIN
        // can start.
        Step(rollback_);
        return false;
    }

    bool Table(int week, int64_t table, int limit, std::vector<wf::Scores>& out) override {
        out.clear();
        sqlite3_stmt* s = table_.Fresh();
        table_.Int(1, week);
        table_.Int(2, table);
        table_.Int(3, limit);
        int rc;
        // Steps until no row is left. SQLITE_DONE means every row was read; anything else returns
        // false with the rows read so far left in `out`.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            wf::Scores r;
            r.Score = sqlite3_column_int64(s, 0);
            r.Name = ColumnText(s, 1);
            r.Badges = int32_t(sqlite3_column_int64(s, 2));
            r.Timestamp = sqlite3_column_int64(s, 3);
            r.Level = int32_t(sqlite3_column_int64(s, 4));
            r.GameMode = int32_t(sqlite3_column_int64(s, 5));
            r.GameFlags = int32_t(sqlite3_column_int64(s, 6));
            r.Quit = int32_t(sqlite3_column_int64(s, 7));
            SplitStats(ColumnText(s, 8), r);
            out.push_back(std::move(r));
        }
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }

    bool CountScores(int week, int64_t table, const std::string& user, int64_t score, int64_t& count) override {
        sqlite3_stmt* s = count_.Fresh();
        count_.Int(1, week);
        count_.Int(2, table);
        count_.Text(3, user);
        count_.Int(4, score);
        // count(*) always yields one row, so anything but SQLITE_ROW is a failure.
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) count = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        return rc == SQLITE_ROW;
    }

    bool Ping() override {
        std::string error;
        // Exec runs "SELECT 1" and discards its row; the error text is dropped.
        return Exec("SELECT 1", error);
    }

private:
    // Runs one or more statements with no row callback; the message SQLite allocates is copied to
    // `error`, then freed.
    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : "sqlite error";
        sqlite3_free(message);
        return false;
    }

    // Used for statements already bound or without parameters. The reset right after lets the
    // statement run again and releases what it holds.
    bool Step(Statement& st) {
        sqlite3_stmt* s = st.get();
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    sqlite3* db_ = nullptr;
    Statement findUser_, addUser_, begin_, commit_, rollback_, addScore_, addBest_, table_, count_;
};

}  // namespace

// Null with `error` set when any open step fails; the partly opened store is closed when the
// pointer goes.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error) {
    auto store = std::make_unique<SqliteStore>();
    if (!store->Open(path, error)) return nullptr;
    return store;
}

}  // namespace zs
