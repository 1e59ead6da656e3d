// Where users and scores live: one connection per worker thread to SQLite
// (one file, WAL) or PostgreSQL (several server instances on one database).
// Every statement is prepared once per connection and takes its values as
// parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scores/score_state.h"

namespace zs {

class Store {
public:
    virtual ~Store() = default;
    // False only when the database failed; `found` says whether the user is known.
    virtual bool FindUser(const std::string& name, std::string& hash, bool& found) = 0;
    // Adds the user unless the name is taken (also by another instance at the
    // same moment); `created` says which, and `hash` then holds the stored one.
    virtual bool AddUser(const std::string& name, std::string& hash, bool& created) = 0;
    // Keeps the submission and, when it beats the user's best of the table,
    // makes it the best, in one transaction that is durable on return.
    virtual bool AddScore(int week, int64_t table, const std::string& user, const wf::Scores& record) = 0;
    // Each user's best of the table, highest first (equal scores: first
    // reached first), at most `limit`.
    virtual bool Table(int week, int64_t table, int limit, std::vector<wf::Scores>& out) = 0;
    // How many submissions of this user, table and score were kept.
    virtual bool CountScores(int week, int64_t table, const std::string& user, int64_t score, int64_t& count) = 0;
    virtual bool Ping() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Creates the
// schema when it is missing. Null with `error` set when it cannot connect.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string& error);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, std::string& error);

// The statistics column: the 30 numbers joined by "|", and back.
std::string JoinStats(const wf::Scores& record);
bool SplitStats(const std::string& text, wf::Scores& record);

}  // namespace zs
