// The score server: a listening socket, a pool of workers each with its own
// database connection, and the answers to the game's three requests (log in
// or register, fetch a table, submit a score) plus a health check.
//
// HTTP is read by the small bounded parser of request.h rather than a
// library. libmicrohttpd (Debian 12's 0.9.75) was tried with the game's exact
// bytes and takes them (bare LF line ends, "//" paths, the stray CR LF after
// the blank line), but its connection time-out counts idle time only: a
// client sending one byte every half second kept a connection with a 2 s
// time-out open for 10 s and would for as long as it liked. Here a request
// must arrive whole within one deadline from its acceptance, and the server
// needs nothing of HTTP beyond one GET line per connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "server/passwords.h"
#include "server/request.h"
#include "server/store.h"

namespace zs {

struct ServerOptions {
    std::string listen = "127.0.0.1:8080";  // also "[::1]:PORT"; port 0 picks one
    std::string db = "sqlite:zandrop-scores.db";
    std::string motdFile;  // empty: a built-in greeting
    int week = 262;
    std::string portFile;  // written (atomically) with the chosen port
    int workers = 16;
    int maxConnections = 512;  // waiting and in service; more are turned away
    int readTimeoutMs = 5000;  // for the whole request, from its acceptance
    int writeTimeoutMs = 5000;
    int failedLoginLimit = 10;
    int failedLoginWindowSeconds = 300;
    // Take the client's address from X-Real-IP when the peer is a proxy on
    // loopback (the nginx set-up of deploy/).
    bool behindProxy = false;
    bool accessLog = true;
    Argon2Cost argon;
};

struct Answer {
    int status = 200;
    std::string body;
    std::string why;  // for the access log only
};

// The message of the day as the login answer carries it: trimmed, non-empty
// lines (a blank one would end the answer's body), no "|", at most 19 lines
// of at most 60 characters. Empty when nothing is left.
std::string CleanMotd(const std::string& text);

class ScoreServer {
public:
    explicit ScoreServer(ServerOptions options);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Reads the message of the day, opens one store per worker, binds and
    // starts the threads. False with `error` set when any step fails.
    bool Start(std::string& error);
    int Port() const { return port_; }
    // Stops accepting, answers what was already accepted, joins the threads.
    void Stop();

    // The answer to one request head from `address`, using `store`.
    Answer Respond(const RequestHead& head, const std::string& address, Store& store);

private:
    struct Connection {
        int fd;
        std::string address;
        std::chrono::steady_clock::time_point accepted;
    };
    void AcceptLoop();
    void WorkerLoop(Store& store);
    void Serve(Connection& c, Store& store);
    Answer RespondLogin(const RequestTarget& t, const std::string& address, Store& store);
    Answer RespondSubmit(const RequestTarget& t, const std::string& address, Store& store);
    Answer RespondTable(const RequestTarget& t, Store& store);
    // 0 verified, 1 wrong password or unknown user, 2 database failure.
    int Verify(const Login& login, Store& store, bool registerUnknown, bool& created);
    void LogAccess(const std::string& line);

    ServerOptions options_;
    std::string defaultKey_;
    std::string weekText_;
    std::string motd_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::unique_ptr<Store>> stores_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Connection> queue_;
    int inService_ = 0;
    std::mutex logMutex_;
    // Argon2id takes its memory per hash: a few at a time bound the total.
    std::counting_semaphore<64> hashing_{4};
    VerifiedCache verified_{8192, std::chrono::minutes(30)};
    FailureLimiter failures_;
};

}  // namespace zs
