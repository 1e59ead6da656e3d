/*
 * Runs the score server: Start reads the message of the day, opens one store per worker, binds the
 * listening socket, writes the port file and only then starts the worker threads and the acceptor.
 * The acceptor waits on the listening socket and a wake pipe, and queues each connection unless
 * the queued ones plus those in service already reach maxConnections, in which case it answers 503
 * itself. A worker takes a connection from the queue, reads its head before a deadline counted
 * from acceptance, routes it to login, submission, table or health, writes one HTTP/1.0 answer and
 * drains what the client still sends. The queue and in-service count share queueMutex_, while the
 * failure limiter, verification cache and hashing semaphore are shared by all workers. Stop, also
 * run by the destructor, wakes and joins the acceptor first, then the workers, and only then drops
 * the stores.
 */
#include "server/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/identity.h"
#include "scores/scramble.h"

namespace zs {

namespace {

using Clock = std::chrono::steady_clock;

// ReadBounded reads at most this many bytes of the motd file, and anything after them is ignored
// without an error.
constexpr size_t kMotdBytes = 4096;
// CleanMotd keeps at most kMotdLines non-blank lines and cuts each one to kMotdLineLength
// characters.
constexpr int kMotdLines = 19;
constexpr size_t kMotdLineLength = 60;
// The most records asked of the store for one table answer.
constexpr int kTableEntries = 30;
// After the answer, what the client still sends (the game's stray CR LF) is
// read and dropped until it closes, so that closing does not reset the
// connection under an answer still in flight.
constexpr int kLingerMs = 1000;
// Caps the bytes drained after an answer, so a client that keeps sending cannot hold a worker past
// this amount even within kLingerMs.
constexpr size_t kLingerBytes = 64 * 1024;

// Used as motd_ whenever no motd file is configured.
const char* const kDefaultMotd = "Welcome to the Zandrop score server!";
const char* const kMissingPage =
    "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY>No such table yet.</BODY></HTML>\n";

// A status without a case here still sends its number, but with the reason phrase "Error".
const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// Only status and body go out, and `why` is kept for the log. For Answer{200, "OK\n"} this builds
// "HTTP/1.0 200 OK", the Latin-1 content type, "Content-Length: 3", "Connection: close", a blank
// line and "OK\n".
std::string Wire(const Answer& a) {
    return "HTTP/1.0 " + std::to_string(a.status) + " " + Reason(a.status) +
           "\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nContent-Length: " + std::to_string(a.body.size()) +
           "\r\nConnection: close\r\n\r\n" + a.body;
}

// Clamps to zero once the deadline has passed, because a negative time-out would make poll wait
// forever; callers treat zero as expired.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// The socket is non-blocking: a partial send advances `sent`, and EAGAIN waits for POLLOUT until
// the deadline. MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. Any
// other error, and a zero-byte send, ends with false.
bool WriteAll(int fd, const std::string& data, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int left = RemainingMs(deadline);
            if (left == 0 || poll(&p, 1, left) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Any family other than IPv4 and IPv6 is shown as "?".
std::string AddressText(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
    return text;
}

// The test is purely textual: any address starting with "127." or exactly "::1".
bool IsLoopback(const std::string& address) { return address.rfind("127.", 0) == 0 || address == "::1"; }

// "HOST:PORT" or "[HOST]:PORT" with a numeric host.
bool SplitListen(const std::string& listen, std::string& host, std::string& port) {
    if (!listen.empty() && listen[0] == '[') {
        const size_t close = listen.find("]:");
        if (close == std::string::npos) return false;
        host = listen.substr(1, close - 1);
        port = listen.substr(close + 2);
    } else {
        const size_t colon = listen.rfind(':');
        if (colon == std::string::npos) return false;
        host = listen.substr(0, colon);
        port = listen.substr(colon + 1);
    }
    // Five digits at most keep stoi in range, so it cannot throw. Port "0" passes, and Start reads
    // back the port the system chose.
    if (host.empty() || port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    return std::stoi(port) <= 65535;
}

// Temporary file, fsync, rename, then fsync of the folder.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
    // The temporary file sits beside the target, so rename replaces it in one step and readers see
    // either the old or the whole new text.
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A short write counts as a failure, as does a failed fsync.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temp.c_str(), path.c_str()) != 0) return false;
    const size_t slash = path.rfind('/');
    // "port" gives ".", "/port" gives "/", and "/run/zs/port" gives "/run/zs". The folder fsync
    // makes the rename itself durable; its failure is not reported.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool ReadBounded(const std::string& path, size_t limit, std::string& text, std::string& error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, and fstat then refuses anything that is
    // not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = path + ": not a regular file";
        return false;
    }
    // The loop stops at the limit, at end of file or on a read error, and still returns true with
    // whatever was read by then.
    text.assign(limit, '\0');
    size_t got = 0;
    while (got < limit) {
        const ssize_t n = read(fd, text.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    text.resize(got);
    return true;
}

}  // namespace

// Drops control characters (CR and tab included), DEL and "|", trims spaces at both ends, and
// skips lines left blank without counting them. For "  Hi|there \n\n\tX" the result is
// "Hithere\nX". "|" must go because the login answer joins the motd to its status text with "|".
std::string CleanMotd(const std::string& text) {
    std::string out;
    int lines = 0;
    size_t start = 0;
    // `start <= text.size()` lets the last segment, with no LF after it, be read. Moving past its
    // end by one then ends the loop.
    while (start <= text.size() && lines < kMotdLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (size_t i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 32 && c != 127 && c != '|') line += char(c);
        }
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            line = line.substr(first, line.find_last_not_of(' ') - first + 1).substr(0, kMotdLineLength);
            if (!out.empty()) out += '\n';
            out += line;
            ++lines;
        }
        start = end + 1;
    }
    return out;
}

// The failure limiter tracks at most 65536 addresses.
ScoreServer::ScoreServer(ServerOptions options)
    : options_(std::move(options)),
      failures_(options_.failedLoginLimit, std::chrono::seconds(options_.failedLoginWindowSeconds), 65536) {}

ScoreServer::~ScoreServer() { Stop(); }

bool ScoreServer::Start(std::string& error) {
    // The default key depends on the week and is set before any worker can decode a payload.
    defaultKey_ = wf::MakeDefaultKey(std::string(zandrop::Title1) + " " + zandrop::Title2, zandrop::Tagline,
                                     options_.week);
    weekText_ = std::to_string(options_.week);
    motd_ = kDefaultMotd;
    if (!options_.motdFile.empty()) {
        std::string text;
        if (!ReadBounded(options_.motdFile, kMotdBytes, text, error)) return false;
        motd_ = CleanMotd(text);
    }
    // After an early failure return, descriptors that are already open are closed by Stop, which
    // the destructor runs.
    if (options_.workers < 1 || options_.maxConnections < options_.workers) {
        error = "need at least one worker and as many connections as workers";
        return false;
    }
    // Each worker gets a store of its own, so a Store is never used by two threads.
    for (int i = 0; i < options_.workers; ++i) {
        std::unique_ptr<Store> store = OpenStore(options_.db, error);
        if (!store) return false;
        stores_.push_back(std::move(store));
    }

    std::string host, port;
    if (!SplitListen(options_.listen, host, port)) {
        error = "--listen wants ADDRESS:PORT or [IPv6]:PORT, not " + options_.listen;
        return false;
    }
    addrinfo hints{};
    // AI_NUMERICHOST and AI_NUMERICSERV rule out name lookups. Only the first result is bound.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "not a numeric address: " + host;
        return false;
    }
    listenFd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int yes = 1;
    // SO_REUSEADDR lets a restarted server bind while old connections on the port linger.
    if (listenFd_ >= 0) setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool bound = listenFd_ >= 0 && bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
                       listen(listenFd_, 1024) == 0;
    freeaddrinfo(found);
    if (!bound) {
        error = "cannot listen on " + options_.listen + ": " + std::strerror(errno);
        return false;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // Reading the bound address back gives the real port when "0" was asked for. The port file is
    // written afterwards, so whoever reads it can already connect.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(local).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(local).sin_port);
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    if (!options_.portFile.empty() && !WriteFileAtomically(options_.portFile, std::to_string(port_) + "\n")) {
        error = "cannot write the port file " + options_.portFile;
        return false;
    }
    // Threads start last, after everything they touch exists.
    for (auto& store : stores_) threads_.emplace_back([this, s = store.get()] { WorkerLoop(*s); });
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void ScoreServer::Stop() {
    // The exchange makes a second call, such as the destructor after an explicit Stop, return at
    // once.
    if (stopping_.exchange(true)) return;
    // Wakes the acceptor's poll, which then breaks out of its loop.
    if (wakePipe_[1] >= 0) (void)!write(wakePipe_[1], "x", 1);
    if (acceptor_.joinable()) acceptor_.join();
    // Refused at once from now on, instead of waiting in the backlog for a
    // server that will never accept them.
    if (listenFd_ >= 0) close(listenFd_);
    // Reset so the closing loop below does not close the same number again.
    listenFd_ = -1;
    // With the acceptor joined, nothing more is queued. Workers keep serving queued connections
    // and return only once the queue is empty and stopping_ is set.
    queueReady_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
    for (int fd : {listenFd_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0) close(fd);
    listenFd_ = wakePipe_[0] = wakePipe_[1] = -1;
    // Stores are destroyed only after every worker using them has been joined.
    stores_.clear();
}

void ScoreServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The one-second time-out makes stopping_ be checked even without a wake-up.
        if (poll(p, 2, 1000) <= 0) continue;
        // The wake pipe is never drained, so once written it stays readable.
        if (p[1].revents) break;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: let the workers close some before trying again.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        Connection c{fd, AddressText(peer), Clock::now()};
        std::unique_lock lock(queueMutex_);
        // Connections in service count too, so at most maxConnections are held at once. The 503
        // answer gets only 100 ms, because it is written on the accept thread.
        if (int(queue_.size()) + inService_ >= options_.maxConnections) {
            lock.unlock();
            Answer busy{503, "Server Busy|Try again later\n", "connection cap"};
            WriteAll(fd, Wire(busy), Clock::now() + std::chrono::milliseconds(100));
            close(fd);
            LogAccess(c.address + " - 503 connection cap");
            continue;
        }
        queue_.push_back(std::move(c));
        lock.unlock();
        queueReady_.notify_one();
    }
}

// inService_ rises under the lock in the same step as the pop, so the acceptor's count never
// misses a connection.
void ScoreServer::WorkerLoop(Store& store) {
    while (true) {
        std::unique_lock lock(queueMutex_);
        // Woken by a connection or by Stop; the time-out only guards against
        // a missed wake-up.
        queueReady_.wait_for(lock, std::chrono::seconds(1), [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        Connection c = std::move(queue_.front());
        queue_.pop_front();
        ++inService_;
        lock.unlock();
        Serve(c, store);
        close(c.fd);
        lock.lock();
        --inService_;
    }
}

void ScoreServer::Serve(Connection& c, Store& store) {
    // The deadline counts from acceptance, so time spent waiting in the queue is part of the read
    // time-out.
    const auto deadline = c.accepted + std::chrono::milliseconds(options_.readTimeoutMs);
    std::string bytes;
    RequestHead head;
    HeadState state = HeadState::Incomplete;
    char chunk[4096];
    while (state == HeadState::Incomplete) {
        const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            bytes.append(chunk, size_t(n));
            // The whole buffer is parsed again on each chunk. ParseRequestHead returns Bad once
            // MaxRequestBytes have come without a complete head, which bounds `bytes`.
            state = ParseRequestHead(bytes, head);
            continue;
        }
        if (n == 0) break;  // closed before a whole request: nobody to answer
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        pollfd p{c.fd, POLLIN, 0};
        const int left = RemainingMs(deadline);
        if (left == 0 || poll(&p, 1, left) == 0) {
            state = HeadState::Bad;
            Answer late{408, "Request Timeout\n", "read time-out"};
            WriteAll(c.fd, Wire(late), Clock::now() + std::chrono::milliseconds(options_.writeTimeoutMs));
            LogAccess(c.address + " - 408 " + std::to_string(bytes.size()) + " bytes in time");
            return;
        }
    }
    // Still Incomplete here means the peer closed or recv failed, so there is no one to answer.
    if (state == HeadState::Incomplete) return;
    const auto started = Clock::now();
    Answer answer;
    std::string address = c.address;
    if (state == HeadState::Bad) {
        answer = Answer{400, "Bad Request\n", "malformed request"};
    } else {
        // X-Real-IP is taken only when behindProxy is set and the peer is loopback. The address it
        // gives is the one the failure limiter and the log see.
        if (options_.behindProxy && IsLoopback(address) && !head.realAddress.empty()) address = head.realAddress;
        answer = Respond(head, address, store);
    }
    const std::string wire = Wire(answer);
    const bool sent = WriteAll(c.fd, wire, Clock::now() + std::chrono::milliseconds(options_.writeTimeoutMs));
    if (options_.accessLog) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        // Long targets are cut to 96 characters for the log, and snprintf cuts the whole line to
        // fit its 512 bytes.
        std::string target = head.target.size() > 96 ? head.target.substr(0, 96) + "..." : head.target;
        char line[512];
        std::snprintf(line, sizeof line, "%s \"%s %s\" %d %zu %.3fms%s%s%s", address.c_str(),
                      head.method.empty() ? "-" : head.method.c_str(), target.empty() ? "-" : target.c_str(),
                      answer.status, answer.body.size(), double(us) / 1000.0, answer.why.empty() ? "" : " (",
                      answer.why.c_str(), answer.why.empty() ? "" : ")");
        LogAccess(line + std::string(sent ? "" : " unsent"));
    }
    if (!sent) return;
    // Half-closing sends the end of the answer while reading stays open for the drain, which stops
    // after kLingerBytes, kLingerMs, the client's close or an error.
    shutdown(c.fd, SHUT_WR);
    const auto lingerEnd = Clock::now() + std::chrono::milliseconds(kLingerMs);
    size_t drained = 0;
    while (drained < kLingerBytes) {
        const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            drained += size_t(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        pollfd p{c.fd, POLLIN, 0};
        const int left = RemainingMs(lingerEnd);
        if (left == 0 || poll(&p, 1, left) <= 0) break;
    }
}

Answer ScoreServer::Respond(const RequestHead& head, const std::string& address, Store& store) {
    const RequestTarget t = RouteTarget(head.target);
    switch (t.route) {
    case Route::Login: return RespondLogin(t, address, store);
    case Route::Submit: return RespondSubmit(t, address, store);
    // Table reads take no address and are not counted by the failure limiter.
    case Route::Table: return RespondTable(t, store);
    case Route::Health:
        return store.Ping() ? Answer{200, "OK\n", ""} : Answer{503, "Database Unavailable\n", "ping failed"};
    case Route::Unknown: break;
    }
    return Answer{404, kMissingPage, "unknown target"};
}

// Returns 0 when the password is right (or the user was just registered), 1 when it is wrong or
// the user is unknown and may not register, and 2 when the store or hashing failed. A cached pair
// skips the store entirely. The hashing_ semaphore bounds how many Argon2id runs go at once.
int ScoreServer::Verify(const Login& login, Store& store, bool registerUnknown, bool& created) {
    created = false;
    const auto now = Clock::now();
    if (verified_.Contains(login.user, login.password, now)) return 0;
    std::string hash;
    bool found = false;
    if (!store.FindUser(login.user, hash, found)) return 2;
    if (!found) {
        if (!registerUnknown) return 1;
        hashing_.acquire();
        hash = HashPassword(login.password, options_.argon);
        hashing_.release();
        if (hash.empty()) return 2;
        if (!store.AddUser(login.user, hash, created)) return 2;
        if (created) {
            verified_.Add(login.user, login.password, now);
            return 0;
        }
        // Registered by another request in the meantime: `hash` is now that one.
    }
    hashing_.acquire();
    const bool ok = VerifyPassword(hash, login.password);
    hashing_.release();
    if (!ok) return 1;
    verified_.Add(login.user, login.password, now);
    return 0;
}

// The week is compared as text, so "07" does not match "7". Blocked is checked before decoding, so
// a blocked address costs no hashing, and a malformed payload also counts as a failure.
Answer ScoreServer::RespondLogin(const RequestTarget& t, const std::string& address, Store& store) {
    if (t.week != weekText_) return Answer{400, "Login Refused|Unknown week\n", "wrong week"};
    if (failures_.Blocked(address, Clock::now()))
        return Answer{429, "Login Refused|Too many failed logins, try again later\n", "address blocked"};
    Login login;
    if (std::string why = DecodeLogin(t.input, defaultKey_, login); !why.empty()) {
        failures_.Failed(address, Clock::now());
        return Answer{400, "Login Refused|Malformed login\n", why};
    }
    bool created = false;
    switch (Verify(login, store, true, created)) {
    case 0:
        return Answer{200, std::string(created ? "Welcome!|" : "Password Correct|") + motd_ + "\n",
                      created ? "registered " + login.user : "login " + login.user};
    case 1:
        failures_.Failed(address, Clock::now());
        return Answer{403, "Wrong Password|\n", "wrong password for " + login.user};
    default: return Answer{503, "Server Busy|Try again later\n", "database failure"};
    }
}

// Unknown users are not registered here, so a submission for one counts as a failed login. The
// table number comes from the record: GameMode 2, Level 5 and GameFlags 3 give 2 + 500 + 3000 =
// 3502.
Answer ScoreServer::RespondSubmit(const RequestTarget& t, const std::string& address, Store& store) {
    if (t.week != weekText_) return Answer{400, "Score Refused|Unknown week\n", "wrong week"};
    if (failures_.Blocked(address, Clock::now()))
        return Answer{429, "Score Refused|Too many failed logins, try again later\n", "address blocked"};
    Submission s;
    if (std::string why = DecodeSubmission(t.input, defaultKey_, s); !why.empty()) {
        failures_.Failed(address, Clock::now());
        return Answer{400, "Score Refused|Malformed score\n", why};
    }
    bool created = false;
    switch (Verify(s.login, store, false, created)) {
    case 0: break;
    case 1:
        failures_.Failed(address, Clock::now());
        return Answer{403, "Score Refused|Wrong login\n", "wrong login for " + s.login.user};
    default: return Answer{503, "Server Busy|Try again later\n", "database failure"};
    }
    if (!store.AddScore(options_.week, s.table, s.login.user, s.record))
        return Answer{503, "Server Busy|Score not stored\n", "database failure"};
    return Answer{200, "Score Stored\n",
                  "stored " + std::to_string(s.record.Score) + " for " + s.login.user + " in " + std::to_string(s.table)};
}

// A wrong week and an empty table both answer like a missing page. Each record gives two lines,
// its fields first and then its statistics.
Answer ScoreServer::RespondTable(const RequestTarget& t, Store& store) {
    if (t.week != weekText_) return Answer{404, kMissingPage, "wrong week"};
    std::vector<wf::Scores> records;
    if (!store.Table(options_.week, t.table, kTableEntries, records))
        return Answer{503, "Server Busy\n", "database failure"};
    if (records.empty()) return Answer{404, kMissingPage, "empty table"};
    std::string body;
    for (const wf::Scores& r : records) body += TableLine(r) + "\n" + StatsText(r) + "\n";
    return Answer{200, std::move(body), ""};
}

// The mutex keeps lines from the acceptor and workers whole, and the flush makes each line appear
// at once.
void ScoreServer::LogAccess(const std::string& line) {
    if (!options_.accessLog) return;
    std::lock_guard lock(logMutex_);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace zs
