// The headless twin of TCP: servers are canned exchanges read from a text
// file (format in the README), nothing leaves the process, and a wait that
// would time out moves the virtual clock instead of the wall clock.
//   host NAME:PORT       one exchange with NAME:PORT; listed again, the next connection's
//   request TEXT         bytes the client must send, appended (escapes \r \n \t \\ \xHH)
//   answer TEXT          answer bytes: TEXT and CR LF
//   answer-raw TEXT      answer bytes: TEXT alone
//   refuse NAME:PORT     NAME resolves, connecting is refused
//   silent NAME:PORT     connecting succeeds, nothing ever arrives
#include <algorithm>
#include <cstdio>
#include <map>

#include "core/text.h"
#include "platform/backends.h"
#include "platform/headless/records.h"
#include "platform/tcp_backends.h"

namespace wf::plat {

namespace headless {

namespace {

constexpr size_t kMaxNetFileBytes = size_t(1) << 20;

enum class Kind { Answer, Refuse, Silent };

struct Exchange {
    std::string request, answer;
};

struct Server {
    std::string host;
    int port = 0;
    Kind kind = Kind::Answer;
    std::vector<Exchange> exchanges;
    size_t used = 0;
};

struct Connection {
    size_t server = 0;
    size_t record = 0;   // index into the record of what was sent
    Exchange exchange;
    bool silent = false;
    bool mismatch = false;  // the request left the expected bytes: the server hangs up
    bool broken = false;
    size_t pos = 0;         // answer bytes handed out
};

// The canned servers of this run and what the program sent; reset when a
// headless back end starts. Stop only closes the connections.
struct NetState {
    std::vector<Server> servers;
    std::map<TcpId, Connection> open;
    TcpId next = 1;
    std::vector<NetRecord> record;
};

NetState g;

bool Fail(const std::string& why) {
    SetLastError(why);
    return false;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool Unescape(const std::string& in, std::string& out, std::string& why) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        char e = i + 1 < in.size() ? in[++i] : '\0';
        if (e == 'r') out += '\r';
        else if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else if (e == '\\') out += '\\';
        else if (e == 'x' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out += char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        } else {
            why = "unknown escape";
            return false;
        }
    }
    return true;
}

bool ReadHostPort(const std::string& text, std::string& host, int& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    std::string digits = text.substr(colon + 1);
    auto digit = [](char d) { return d >= '0' && d <= '9'; };
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), digit)) return false;
    port = std::stoi(digits);
    if (host.find_first_of(" \t") != std::string::npos) return false;
    return port >= 1 && port <= 65535;
}

Server* FindServer(const std::string& host, int port) {
    for (Server& s : g.servers)
        if (s.port == port && Lower(s.host) == Lower(host)) return &s;
    return nullptr;
}

bool Parse(const std::string& text, const std::string& path, std::string& error) {
    Server* current = nullptr;
    return ForEachLine(text, [&](std::string_view view, int lineNo) {
        const std::string line(view);
        auto fail = [&](const std::string& why) {
            error = "net file \"" + path + "\" line " + std::to_string(lineNo) + ": " + why + ": \"" + line + "\"";
            return false;
        };
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') return true;
        size_t space = line.find(' ', start);
        std::string verb = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // The text is everything after one space, kept exactly.
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);

        if (verb == "host" || verb == "refuse" || verb == "silent") {
            std::string host;
            int port = 0;
            if (!ReadHostPort(rest, host, port)) return fail("expected NAME:PORT with a port from 1 to 65535");
            Kind kind = verb == "host" ? Kind::Answer : verb == "refuse" ? Kind::Refuse : Kind::Silent;
            Server* s = FindServer(host, port);
            if (s && s->kind != kind) return fail(host + ":" + std::to_string(port) + " is already listed otherwise");
            if (s && kind != Kind::Answer) return fail("listed twice");
            if (!s) {
                g.servers.push_back(Server{host, port, kind, {}, 0});
                s = &g.servers.back();
            }
            current = nullptr;
            if (kind == Kind::Answer) {
                s->exchanges.emplace_back();
                current = s;
            }
        } else if (verb == "request" || verb == "answer" || verb == "answer-raw") {
            if (!current) return fail("\"" + verb + "\" outside a host block");
            std::string bytes, why;
            if (!Unescape(rest, bytes, why)) return fail(why);
            Exchange& x = current->exchanges.back();
            if (verb == "request") x.request += bytes;
            else x.answer += verb == "answer" ? bytes + "\r\n" : bytes;
        } else {
            return fail("unknown word \"" + verb + "\"");
        }
        return true;
    });
}

Connection* Find(TcpId id) { return FindOpenConnection(g.open, id); }

// The answer is there once the whole expected request has been written.
bool Answered(const Connection& c) {
    return !c.silent && !c.mismatch && g.record[c.record].sent.size() >= c.exchange.request.size();
}

// Nothing will come: a real client would sit out its time-out, so the
// virtual clock does.
bool WaitInVain(int timeoutMs, const std::string& what) {
    SleepMs(ClampWait(timeoutMs));
    if (TcpWaitHook hook = CurrentTcpWaitHook()) hook();
    return Fail(what + " within " + std::to_string(ClampWait(timeoutMs)) + " ms");
}

bool HungUp(const Connection& c) {
    return Fail("end of stream: the request did not match the net file (sent \"" + g.record[c.record].sent +
                "\", expected \"" + c.exchange.request + "\")");
}

}  // namespace

bool StartNet(const StartOptions& options, std::string& error) {
    g = NetState{};
    if (options.netFile.empty()) return true;
    std::string text;
    std::string why;
    if (!ReadFile(options.netFile, text, kMaxNetFileBytes, &why)) {
        error = "cannot read net file \"" + options.netFile + "\": " + why;
        return false;
    }
    if (!Parse(text, options.netFile, error)) {
        g = NetState{};
        return false;
    }
    return true;
}

std::vector<std::string> ResolveHost(const std::string& name, int) {
    for (const Server& s : g.servers)
        if (Lower(s.host) == Lower(name)) return {s.host};
    Fail("cannot resolve \"" + name + "\": not in the net file");
    return {};
}

TcpId TcpConnect(const std::string& address, int port, int) {
    std::string where = address + " port " + std::to_string(port);
    Server* s = FindServer(address, port);
    if (!s || s->kind == Kind::Refuse) return Fail("cannot connect to " + where + ": Connection refused"), 0;
    if (int(g.open.size()) >= kTcpMaxConnections) return Fail("too many open connections"), 0;
    Connection c;
    c.server = size_t(s - g.servers.data());
    c.silent = s->kind == Kind::Silent;
    if (!c.silent) {
        // Connections take the listed exchanges in turn; the last one repeats.
        c.exchange = s->exchanges[std::min(s->used, s->exchanges.size() - 1)];
        ++s->used;
    }
    c.record = g.record.size();
    g.record.push_back(NetRecord{s->host, port, ""});
    TcpId id = g.next++;
    g.open[id] = c;
    return id;
}

bool TcpWrite(TcpId id, const std::string& bytes, int) {
    Connection* c = Find(id);
    if (!c) return false;
    std::string& sent = g.record[c->record].sent;
    sent += bytes;
    size_t n = std::min(sent.size(), c->exchange.request.size());
    if (!c->silent && sent.compare(0, n, c->exchange.request, 0, n) != 0) c->mismatch = true;
    return true;
}

bool TcpReadLine(TcpId id, std::string& line, size_t maxLength, int timeoutMs) {
    Connection* c = Find(id);
    if (!c) return false;
    if (c->mismatch) return HungUp(*c);
    if (!Answered(*c)) return WaitInVain(timeoutMs, "no whole line");
    switch (TakeLine(c->exchange.answer, c->pos, true, maxLength, line)) {
        case LineTake::Line: return true;
        case LineTake::TooLong:
            c->broken = true;
            return Fail("a line longer than " + std::to_string(maxLength) + " bytes");
        default: return Fail("end of stream");
    }
}

bool TcpRead(TcpId id, std::string& bytes, size_t maxBytes, int timeoutMs) {
    Connection* c = Find(id);
    if (!c) return false;
    if (maxBytes == 0) return true;
    if (c->mismatch) return HungUp(*c);
    if (!Answered(*c)) return WaitInVain(timeoutMs, "nothing arrived");
    if (c->pos == c->exchange.answer.size()) return Fail("end of stream");
    size_t n = std::min(maxBytes, c->exchange.answer.size() - c->pos);
    bytes.assign(c->exchange.answer, c->pos, n);
    c->pos += n;
    return true;
}

bool TcpAtEnd(TcpId id) {
    auto it = g.open.find(id);
    if (it == g.open.end()) return true;
    const Connection& c = it->second;
    return c.broken || c.mismatch || (Answered(c) && c.pos == c.exchange.answer.size());
}

void TcpClose(TcpId id) { g.open.erase(id); }
void TcpCloseAll() { g.open.clear(); }

}  // namespace headless

// Declared for tests in platform/testing.h.
const std::vector<NetRecord>& HeadlessNetRecord() { return headless::g.record; }

}  // namespace wf::plat
