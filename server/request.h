// One score-server request off the wire: the bounded reading of its head,
// the routing of its target, and the unscrambling and checking of the login
// and score payloads. Pure functions over bytes, shared by the server, the
// tests and the fuzz harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scores/score_state.h"

namespace zs {

// Everything a request may hold, head and target together. The longest
// honest request (a score with a 32-character name and 30 statistics) is
// under 2 KiB.
constexpr size_t MaxRequestBytes = 8192;
constexpr size_t MaxHeaderLines = 64;
constexpr size_t MaxLoginHex = 1024;
constexpr size_t MaxScoreHex = 4096;
constexpr size_t MaxUserName = 32;
constexpr size_t MinUserName = 4;
constexpr size_t MaxPassword = 128;
constexpr size_t MinPassword = 4;
constexpr size_t MaxRecordName = 32;

enum class HeadState { Incomplete, Complete, Bad };

struct RequestHead {
    std::string method;
    std::string target;
    size_t length = 0;  // bytes up to and including the blank line
    std::string realAddress;  // X-Real-IP, set by a proxy in front
};

// The game ends its lines with a bare LF and sends a stray CR LF after the
// blank line; other clients end them with CR LF. Both are read; the bytes
// after the blank line are not part of the head.
HeadState ParseRequestHead(std::string_view bytes, RequestHead& head);

enum class Route { Login, Submit, Table, Health, Unknown };

struct RequestTarget {
    Route route = Route::Unknown;
    std::string week;   // as written in the target
    std::string input;  // the payload (login, score)
    int64_t table = -1; // the table number (Table)
};

// The game's paths begin with "/" behind the request line's own "/", so a
// target may begin with two slashes; both forms name the same resource.
RequestTarget RouteTarget(std::string_view target);

struct Login {
    std::string user;
    std::string password;
};

struct Submission {
    Login login;
    wf::Scores record;
    int64_t table = 0;  // GameMode + Level * 100 + GameFlags * 1000
};

// Empty on success, else why the payload was refused (for the log; the
// client is only told that it failed).
std::string DecodeLogin(std::string_view hex, const std::string& defaultKey, Login& login);
std::string DecodeSubmission(std::string_view hex, const std::string& defaultKey, Submission& submission);

// Checks that a user name and a record name are ones this server stores.
std::string CheckUserName(std::string_view user);
std::string CheckRecordName(std::string_view name);

// The table body: two lines per record, fields joined by "|", LF ends.
std::string TableLine(const wf::Scores& record);
std::string StatsText(const wf::Scores& record);

}  // namespace zs
