// What the score-server tests and its load benchmark share: a throwaway
// folder, the server as a child process on a loopback port it picks, a
// throwaway PostgreSQL cluster, and a client that sends the game's exact
// request bytes and reads the answer the way the game does.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/identity.h"
#include "scores/date_time.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"

namespace zs_test {

using Clock = std::chrono::steady_clock;

#ifndef WF_DIST_DIR
#error "WF_DIST_DIR names the folder with zandrop-score-server"
#endif
inline std::string ServerBinary() { return std::string(WF_DIST_DIR) + "/zandrop-score-server"; }

inline std::string GameKey(int week = zandrop::Week) {
    return wf::MakeDefaultKey(std::string(zandrop::Title1) + " " + zandrop::Title2, zandrop::Tagline, week);
}

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/zscore-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string ReadSmallFile(const std::string& path, size_t limit = 1 << 20) {
    std::ifstream in(path, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), std::streamsize(limit));
    text.resize(size_t(in.gcount()));
    return text;
}

// The server as a child process: stdout and stderr go to a log file, the
// port it chose is read from --port-file.
class ServerProcess {
public:
    ~ServerProcess() {
        if (pid_ > 0) Stop(SIGKILL);
    }
    // False when it did not come up within `waitMs` (its log says why).
    bool Start(const std::string& folder, std::vector<std::string> args, int waitMs = 30000) {
        static int serial = 0;
        const std::string tag = std::to_string(getpid()) + "-" + std::to_string(++serial);
        portFile_ = folder + "/port-" + tag;
        log_ = folder + "/server-" + tag + ".log";
        std::vector<std::string> argv = {ServerBinary(), "--port-file", portFile_};
        bool hasListen = false;
        for (const std::string& a : args) hasListen = hasListen || a == "--listen";
        if (!hasListen) argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
        const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
        while (Clock::now() < until) {
            const std::string text = ReadSmallFile(portFile_, 64);
            if (!text.empty() && text.back() == '\n') {
                port_ = std::atoi(text.c_str());
                return port_ > 0;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Sends `signal` and waits for the exit (a SIGKILL after 30 s); the
    // exit status as waitpid gives it, -1 when there was no process.
    int Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        int status = 0;
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > until) kill(pid_, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        return status;
    }
    void Signal(int signal) {
        if (pid_ > 0) kill(pid_, signal);
    }
    int port() const { return port_; }
    std::string Log() const { return ReadSmallFile(log_); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string portFile_, log_;
};

inline int ConnectLoopback(int port, bool ipv6 = false) {
    const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int ok = -1;
    if (ipv6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(uint16_t(port));
        a.sin6_addr = in6addr_loopback;
        ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (ok != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Reads until the server closes, at most `limit` bytes and `timeoutMs`.
inline std::string ReadToClose(int fd, int timeoutMs, size_t limit = 1 << 20) {
    std::string answer;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    while (answer.size() < limit) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        answer.append(chunk, size_t(n));
    }
    return answer;
}

// One connection: the bytes out, the whole answer back (empty when the
// connection failed).
inline std::string Exchange(int port, const std::string& bytes, int timeoutMs = 20000, bool ipv6 = false) {
    const int fd = ConnectLoopback(port, ipv6);
    if (fd < 0) return "";
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may stop reading a request it refuses
        sent += size_t(n);
    }
    std::string answer = ReadToClose(fd, timeoutMs);
    close(fd);
    return answer;
}

// The game's request bytes: bare LF line ends, the path behind the
// request line's own "/", and the stray CR LF after the blank line.
inline std::string GameRequestBytes(const std::string& path) {
    return "GET /" + path + " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: KestrelThttp/1.0\n\n\r\n";
}

// The answer as the game's client returns it: lines without CR, joined by
// LF, the last LF dropped.
inline std::string GameAnswerText(const std::string& raw) {
    std::string text;
    std::string line;
    for (char c : raw) {
        if (c == '\n') {
            text += line + "\n";
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) text += line + "\n";
    if (!text.empty()) text.pop_back();
    return text;
}

// The game's body scan: from the second character, every LF LF flips the
// switch (and both are skipped); characters met while it is on are the body.
inline std::string GameBody(const std::string& answer) {
    std::string body;
    bool on = false;
    for (size_t i = 1; i < answer.size(); ++i) {
        if (answer[i] == '\n' && i + 1 < answer.size() && answer[i + 1] == '\n') {
            on = !on;
            ++i;
            continue;
        }
        if (on) body += answer[i];
    }
    return body;
}

inline int StatusOf(const std::string& raw) {
    if (raw.size() < 12 || raw.compare(0, 5, "HTTP/") != 0) return 0;
    return std::atoi(raw.c_str() + 9);
}

// The game's body of a GET of `path`.
inline std::string GameGet(int port, const std::string& path, int* status = nullptr) {
    const std::string raw = Exchange(port, GameRequestBytes(path));
    if (status) *status = StatusOf(raw);
    return GameBody(GameAnswerText(raw));
}

inline std::string LoginPayload(const std::string& user, const std::string& password, const std::string& key) {
    return wf::Scramble(user + "|" + wf::Scramble(user + "|" + password, wf::LoginKey), key);
}

// The score text: the record's score line with "|" around the separator.
inline std::string ScorePayload(const std::string& user, const std::string& password, const wf::Scores& record,
                                const std::string& key) {
    std::string line = wf::ScoreLine(record);
    const std::string separator = wf::ScoreSeparator;
    const size_t at = line.find(separator);
    line.replace(at, separator.size(), "|" + separator + "|");
    return wf::Scramble(user + "|" + wf::Scramble(user + "|" + password, wf::LoginKey) + "|" + line, key);
}

inline std::string LoginPath(const std::string& payload, int week = zandrop::Week) {
    return "/enscore/login.php?week=" + std::to_string(week) + "&input=" + payload;
}
inline std::string SubmitPath(const std::string& payload, int week = zandrop::Week) {
    return "/enscore/scores.php?Week=" + std::to_string(week) + "&Input=" + payload;
}
inline std::string TablePath(int64_t table, int week = zandrop::Week) {
    return "/enscore/tables/" + std::to_string(week) + "/" + std::to_string(table) + ".txt";
}

inline bool LoginSucceeded(const std::string& body) {
    return body.rfind("Password Correct", 0) == 0 || body.rfind("Welcome!", 0) == 0;
}

inline wf::Scores MakeRecord(int64_t score, const std::string& name, int mode = 0, int level = 0, int flags = 0) {
    wf::Scores r;
    r.Score = score;
    r.Name = name;
    r.Timestamp = wf::TimestampOf(2026, 12, 12, 23, 40, 0);
    r.GameMode = mode;
    r.Level = level;
    r.GameFlags = flags;
    r.Badges = 5;
    for (int i = 1; i <= 30; ++i) r.Best[size_t(i)] = i * 3;
    return r;
}

// A PostgreSQL cluster of its own in a temporary folder, reachable only by
// its Unix socket there. As root the server runs as the user postgres.
class PgCluster {
public:
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
    static bool Available() { return std::filesystem::exists(std::string(kBin) + "/initdb"); }

    ~PgCluster() { Stop(); }

    bool Start(std::string& error) {
        if (dir_.path().empty()) {
            error = "no temporary folder";
            return false;
        }
        const bool root = geteuid() == 0;
        if (root && std::system(("chown postgres: " + dir_.path()).c_str()) != 0) {
            error = "cannot give the folder to postgres";
            return false;
        }
        as_ = root ? "runuser -u postgres -- " : "";
        const std::string data = dir_.path() + "/data";
        const std::string init = as_ + kBin + "/initdb -D " + data +
                                 " -A trust -U postgres -E UTF8 --locale=C >" + dir_.path() + "/initdb.log 2>&1";
        if (std::system(init.c_str()) != 0) {
            error = "initdb failed: " + ReadSmallFile(dir_.path() + "/initdb.log");
            return false;
        }
        const std::string start = as_ + kBin + "/pg_ctl -D " + data + " -l " + dir_.path() +
                                  "/postgres.log -w -t 60 -o \"-k " + dir_.path() +
                                  " -c listen_addresses='' -p 5432 -c max_connections=300\" start >/dev/null 2>&1";
        if (std::system(start.c_str()) != 0) {
            error = "pg_ctl start failed: " + ReadSmallFile(dir_.path() + "/postgres.log");
            return false;
        }
        started_ = true;
        return true;
    }
    void Stop() {
        if (!started_) return;
        started_ = false;
        const std::string stop = as_ + kBin + "/pg_ctl -D " + dir_.path() + "/data -m fast -w stop >/dev/null 2>&1";
        (void)std::system(stop.c_str());
    }
    std::string Url() const { return "postgresql:///postgres?host=" + dir_.path() + "&port=5432&user=postgres"; }

private:
    TempDir dir_;
    std::string as_;
    bool started_ = false;
};

}  // namespace zs_test
