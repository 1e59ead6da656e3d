// Real TCP over POSIX sockets: non-blocking sockets waited on with poll() in
// short slices, host names resolved by the C library's asynchronous resolver
// so that a dead DNS server costs a time-out, never a hang.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/backends.h"
#include "platform/tcp_backends.h"

namespace wf::plat::real {

namespace {

struct Connection {
    // -1 until TcpConnect stores a connected socket here; TcpClose and TcpCloseAll close it.
    int fd = -1;
    std::string in;   // received, not yet handed out from `pos` on
    // Offset of the first byte not yet handed out; the read functions advance it and Compact sets
    // it back to 0 when it drops the consumed prefix.
    size_t pos = 0;
    bool ended = false;   // the peer has closed its side
    bool broken = false;  // an error or an over-long line: nothing more is read
};

// One resolver request; it must outlive a time-out until the resolver lets go.
struct Lookup {
    // The request points at this string's characters and at `hints` below, so all three live
    // together on the heap and must outlive the request.
    std::string name;
    addrinfo hints{};
    // The resolver writes its status and `ar_result` here; gai_error reads the status back.
    gaicb request{};
};

// Open connections and resolver requests given up on; emptied by TcpCloseAll.
struct RealTcpState {
    // Keyed by id. `next` only grows, so TcpConnect never issues 0, which it returns on failure,
    // and does not hand out an id again after it is closed.
    std::map<TcpId, Connection> open;
    TcpId next = 1;
    // Lookups that timed out and were cancelled while the resolver may still be writing into them;
    // Reap deletes each one once it has finished.
    std::vector<Lookup*> abandoned;
};

RealTcpState g;

// Monotonic milliseconds, so deadlines do not move when the wall clock is changed; for example 5 s
// and 250000000 ns give 5250.
uint64_t SteadyMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// An absolute deadline on the SteadyMs clock, using the time-out as ClampWait returns it.
uint64_t Deadline(int timeoutMs) { return SteadyMs() + uint64_t(ClampWait(timeoutMs)); }

// Returns false so callers can write `return Fail(...)`; TcpConnect adds `, 0` to return id 0
// instead.
bool Fail(const std::string& why) {
    SetLastError(why);
    return false;
}

// Runs the installed wait hook, if there is one, between slices of every wait in this file.
void Hook() {
    if (TcpWaitHook hook = CurrentTcpWaitHook()) hook();
}

// 1 when the socket is ready (or in error: the next call says which), 0 at
// the deadline, -1 when poll itself fails.
int WaitFor(int fd, short events, uint64_t deadline) {
    // Polls in slices no longer than kTcpSliceMs. A wait of two and a half slices polls a full
    // slice twice, then half a slice, then returns 0, with the hook called between slices.
    for (;;) {
        uint64_t now = SteadyMs();
        // Once the deadline has passed the slice is 0, so poll still checks the socket once and
        // data that is already waiting is seen.
        int slice = now >= deadline ? 0 : int(std::min<uint64_t>(deadline - now, kTcpSliceMs));
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, slice);
        // poll also reports errors and hang-ups as ready, so the caller's next send, recv or
        // getsockopt is what tells them apart.
        if (r > 0) return 1;
        if (r < 0 && errno != EINTR) return -1;
        // Checked after the poll, so the last slice ends without one more hook call.
        if (SteadyMs() >= deadline) return 0;
        Hook();
    }
}

// Frees the abandoned lookups that are no longer in progress and keeps the rest for a later call.
// ResolveHost and TcpCloseAll call it.
void Reap() {
    auto done = [](Lookup* l) {
        int rc = gai_error(&l->request);
        if (rc == EAI_INPROGRESS) return false;
        // A cancelled lookup can still have completed, and its address list must be freed as well.
        if (rc == 0 && l->request.ar_result) freeaddrinfo(l->request.ar_result);
        delete l;
        return true;
    };
    g.abandoned.erase(std::remove_if(g.abandoned.begin(), g.abandoned.end(), done), g.abandoned.end());
}

// Works on a lowercased copy without a trailing dot: "Foo.INVALID." becomes "foo.invalid" and
// matches, while "notinvalid" does not, because the dot before "invalid" is required.
bool UnderInvalid(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name == "invalid" || (name.size() > 8 && name.compare(name.size() - 8, 8, ".invalid") == 0);
}

// Turns each IPv4 or IPv6 entry into numeric text and skips other families, entries that fail to
// convert and repeats, so an address listed more than once appears once. It stops when `out` holds
// kTcpMaxAddresses.
void Collect(const addrinfo* list, std::vector<std::string>& out) {
    for (const addrinfo* a = list; a && int(out.size()) < kTcpMaxAddresses; a = a->ai_next) {
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
}

// Null for an id that is not open; each caller then returns false without setting an error.
Connection* Find(TcpId id) { return FindOpenConnection(g.open, id); }

// An emptied buffer is cleared cheaply. Otherwise the consumed prefix is erased only past 64 KiB,
// so small reads do not shift the buffer each time. With pos 70000 of 80000, 10000 bytes remain
// and pos becomes 0.
void Compact(Connection& c) {
    if (c.pos == c.in.size()) {
        c.in.clear();
        c.pos = 0;
    } else if (c.pos > 65536) {
        c.in.erase(0, c.pos);
        c.pos = 0;
    }
}

enum class Got { Bytes, End, TimedOut, Failed };

// Receives at most `room` bytes (at least one), waiting until the deadline.
Got Receive(Connection& c, uint64_t deadline, size_t room) {
    char buf[4096];
    // A room of 0 still reads one byte, and a room of 10000 reads at most 4096 bytes per call.
    size_t want = std::clamp<size_t>(room, 1, sizeof buf);
    for (;;) {
        ssize_t n = ::recv(c.fd, buf, want, 0);
        if (n > 0) {
            c.in.append(buf, size_t(n));
            return Got::Bytes;
        }
        // The peer closed in an orderly way; `ended` stays set for the rest of the connection.
        if (n == 0) {
            c.ended = true;
            return Got::End;
        }
        if (errno == EINTR) continue;
        // With deadline 0, as TcpRead's draining loop passes, WaitFor polls once with no wait and
        // reports a time-out if nothing is there.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            int w = WaitFor(c.fd, POLLIN, deadline);
            if (w == 0) return Got::TimedOut;
            // A failing poll falls through and marks the connection broken, reporting poll's
            // errno.
            if (w > 0) continue;
        }
        c.broken = true;
        Fail(std::string("reading failed: ") + std::strerror(errno));
        return Got::Failed;
    }
}

}  // namespace

// Returns numeric address strings; an empty result means failure, with the last error set. Literal
// addresses skip the resolver, and anything else goes through a bounded asynchronous lookup.
std::vector<std::string> ResolveHost(const std::string& name, int timeoutMs) {
    Reap();
    std::vector<std::string> out;
    // Non-empty, at most 253 bytes, printable ASCII with no spaces; "a b" is refused before any
    // lookup.
    bool plain = !name.empty() && name.size() <= 253 &&
                 std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > ' ' && c < 127; });
    if (!plain) {
        Fail("\"" + name + "\" is not a host name");
        return out;
    }
    // Such names never resolve (RFC 6761); asking a resolver that may be
    // unreachable would only cost the time-out.
    if (UnderInvalid(name)) {
        Fail("\"" + name + "\" is under .invalid and never resolves");
        return out;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* numeric = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &numeric) == 0) {
        Collect(numeric, out);
        freeaddrinfo(numeric);
        return out;
    }

    // On the heap because after a time-out it has to outlive this call.
    auto* lookup = new Lookup;
    lookup->name = name;
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->name.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[1] = {&lookup->request};
    // GAI_NOWAIT starts the lookup and returns at once; with no notification requested, the loop
    // below polls gai_error for the result.
    int rc = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
    if (rc != 0) {
        delete lookup;
        Fail("cannot resolve \"" + name + "\": " + gai_strerror(rc));
        return out;
    }
    uint64_t deadline = Deadline(timeoutMs);
    while ((rc = gai_error(&lookup->request)) == EAI_INPROGRESS) {
        uint64_t now = SteadyMs();
        if (now >= deadline) {
            // Cancelling may not stop a lookup already running, so the request is handed to Reap
            // rather than deleted.
            gai_cancel(&lookup->request);
            g.abandoned.push_back(lookup);  // freed by Reap once the resolver lets go
            Fail("resolving \"" + name + "\" timed out after " + std::to_string(ClampWait(timeoutMs)) + " ms");
            return out;
        }
        const gaicb* wait[1] = {&lookup->request};
        // Milliseconds to nanoseconds: 40 ms left gives {0, 40000000}.
        timespec slice{0, long(std::min<uint64_t>(deadline - now, kTcpSliceMs)) * 1000000L};
        // Returns early when the lookup finishes; its own result is ignored because the loop
        // condition reads gai_error again.
        gai_suspend(wait, 1, &slice);
        Hook();
    }
    if (rc != 0) {
        Fail("cannot resolve \"" + name + "\": " + gai_strerror(rc));
    } else {
        Collect(lookup->request.ar_result, out);
        freeaddrinfo(lookup->request.ar_result);
        if (out.empty()) Fail("\"" + name + "\" has no IPv4 or IPv6 address");
    }
    // The resolver has finished with the request on both paths here, so it can be deleted at once.
    delete lookup;
    return out;
}

// Takes only numeric addresses, bracketed IPv6 included, and tries just the first entry
// getaddrinfo returns. Returns 0 on failure with the last error set.
TcpId TcpConnect(const std::string& address, int port, int timeoutMs) {
    if (port < 1 || port > 65535) return Fail("port " + std::to_string(port) + " is out of range"), 0;
    if (int(g.open.size()) >= kTcpMaxConnections) return Fail("too many open connections"), 0;
    std::string host = address;
    // "[::1]" becomes "::1"; "[]" is too short to strip and then fails the numeric check.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* target = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &target) != 0 || !target)
        return Fail("\"" + address + "\" is not a numeric address; resolve it first"), 0;
    std::string where = address + " port " + std::to_string(port);

    // Non-blocking from creation, so connect returns EINPROGRESS rather than blocking past the
    // time-out.
    int fd = ::socket(target->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        freeaddrinfo(target);
        return Fail(std::string("no socket: ") + std::strerror(errno)), 0;
    }
#ifdef SO_NOSIGPIPE
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    int rc = ::connect(fd, target->ai_addr, target->ai_addrlen);
    // errno is read before freeaddrinfo can change it.
    int err = rc == 0 ? 0 : errno;
    freeaddrinfo(target);
    // Completion shows up as writability; SO_ERROR then holds connect's outcome, 0 on success.
    if (err == EINPROGRESS) {
        int w = WaitFor(fd, POLLOUT, Deadline(timeoutMs));
        if (w == 0) {
            ::close(fd);
            return Fail("connecting to " + where + " timed out after " + std::to_string(ClampWait(timeoutMs)) + " ms"),
                   0;
        }
        socklen_t len = sizeof err;
        if (w < 0) err = errno;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        return Fail("cannot connect to " + where + ": " + std::strerror(err)), 0;
    }
    TcpId id = g.next++;
    g.open[id].fd = fd;
    return id;
}

// Sends everything or fails, looping over partial sends. The deadline covers the whole write, not
// each chunk.
bool TcpWrite(TcpId id, const std::string& bytes, int timeoutMs) {
    Connection* c = Find(id);
    if (!c) return false;
    uint64_t deadline = Deadline(timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE signal.
        ssize_t n = ::send(c->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int w = WaitFor(c->fd, POLLOUT, deadline);
            // A time-out leaves `broken` unset; the message says how many bytes had gone out.
            if (w == 0)
                return Fail("writing timed out after " + std::to_string(done) + " of " +
                            std::to_string(bytes.size()) + " bytes");
            if (w > 0) continue;
        }
        c->broken = true;
        return Fail(std::string("writing failed: ") + std::strerror(errno));
    }
    return true;
}

// Alternates between taking a line from what is buffered and receiving more, so a line that is
// already buffered is returned without touching the socket.
bool TcpReadLine(TcpId id, std::string& line, size_t maxLength, int timeoutMs) {
    Connection* c = Find(id);
    if (!c) return false;
    uint64_t deadline = Deadline(timeoutMs);
    for (;;) {
        switch (TakeLine(c->in, c->pos, c->ended, maxLength, line)) {
            case LineTake::Line: Compact(*c); return true;
            case LineTake::TooLong:
                c->broken = true;
                return Fail("a line longer than " + std::to_string(maxLength) + " bytes");
            // The stream ended before another whole line arrived.
            case LineTake::End: return Fail("end of stream");
            case LineTake::NeedMore: break;
        }
        // Never more than the longest allowed line (and its CR LF) is held.
        size_t held = c->in.size() - c->pos;
        // With maxLength 100 and 30 bytes held, at most 72 more are read, so held bytes never
        // exceed 102. Once 101 are held, the room is 1.
        switch (Receive(*c, deadline, maxLength + 2 - std::min(held, maxLength + 1))) {
            case Got::TimedOut: return Fail("no whole line within " + std::to_string(ClampWait(timeoutMs)) + " ms");
            case Got::Failed: return false;
            // Bytes or End: loop, so the line split sees the new bytes or the end flag.
            default: break;
        }
    }
}

// Returns 1 to maxBytes bytes, waiting only when nothing is buffered.
bool TcpRead(TcpId id, std::string& bytes, size_t maxBytes, int timeoutMs) {
    Connection* c = Find(id);
    if (!c) return false;
    // Succeeds without reading, and `bytes` keeps what it held.
    if (maxBytes == 0) return true;
    if (c->pos == c->in.size()) {
        Compact(*c);
        if (c->ended) return Fail("end of stream");
        switch (Receive(*c, Deadline(timeoutMs), maxBytes)) {
            case Got::TimedOut: return Fail("nothing arrived within " + std::to_string(ClampWait(timeoutMs)) + " ms");
            case Got::End: return Fail("end of stream");
            case Got::Failed: return false;
            case Got::Bytes: break;
        }
    }
    // Take whatever else has already arrived, without waiting: each round
    // is one receive with a zero time-out and adds bytes, up to maxBytes.
    while (!c->ended) {
        const size_t held = c->in.size() - c->pos;
        // With maxBytes 1000 and 300 bytes received, the next round asks for at most 700 without
        // waiting.
        if (held >= maxBytes || Receive(*c, 0, maxBytes - held) != Got::Bytes) break;
    }
    size_t n = std::min(maxBytes, c->in.size() - c->pos);
    bytes.assign(c->in, c->pos, n);
    c->pos += n;
    Compact(*c);
    return true;
}

// An unknown id counts as at the end. Buffered bytes mean not at the end even after the peer
// closed; otherwise one non-blocking receive decides.
bool TcpAtEnd(TcpId id) {
    auto it = g.open.find(id);
    if (it == g.open.end()) return true;
    Connection& c = it->second;
    if (c.broken) return true;
    if (c.pos < c.in.size()) return false;
    if (c.ended) return true;
    char buf[4096];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    // Bytes taken here stay in `in` for the next read.
    if (n > 0) c.in.append(buf, size_t(n));
    else if (n == 0) c.ended = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c.broken = true;
    return c.ended || c.broken;
}

// Unknown ids are ignored; unread buffered bytes are dropped with the connection.
void TcpClose(TcpId id) {
    auto it = g.open.find(id);
    if (it == g.open.end()) return;
    ::close(it->second.fd);
    g.open.erase(it);
}

// `next` is not reset, so ids keep growing. Lookups still in progress stay in `abandoned` after
// Reap.
void TcpCloseAll() {
    for (auto& [id, c] : g.open) ::close(c.fd);
    g.open.clear();
    Reap();
}

}  // namespace wf::plat::real
