// Thttp: a small blocking HTTP/1.0 client for the score server. One object
// opens one connection, sends one GET or form-encoded POST and reads the
// answer until the server closes. Every wait is bounded (look-up, connect,
// the whole exchange) and the answer is capped, so a dead or hostile server
// costs seconds and a megabyte, never a hang or unbounded memory; any of
// those failures gives the empty answer, as a refused connection would.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wf {

struct Thttp {
    plat::TcpId sock = 0;    // the connection (0: none)
    plat::TcpId stream = 0;  // the same connection once it is usable; closing it closes sock
    std::string host;        // sent in the Host header
    std::string agent = "KestrelThttp/1.0";
    int autoClose = 0;       // not 0: Get and Post close after the answer

    // Bounds on what a server may cost us. The exchange bound covers writing
    // the request and reading the whole answer.
    int port = 80;
    int lookupMs = 3000;
    int connectMs = 3000;
    int exchangeMs = 5000;
    size_t maxAnswer = size_t(1) << 20;
    // Asked between reads; true ends the exchange with the empty answer
    // (a close request or a termination signal while we wait).
    bool (*stopWaiting)() = nullptr;

    Thttp() = default;
    ~Thttp() { Close(); }
    Thttp(const Thttp&) = delete;
    Thttp& operator=(const Thttp&) = delete;

    // 1 when connected (to the first address that answers), 0 otherwise;
    // on failure host, stream and autoClose are left as they were.
    int Open(const std::string& hostName, int autoCloseFlag);
    // The answer with every line ended by LF alone and the last LF dropped;
    // empty without a connection, on a time-out, on an answer above maxAnswer.
    std::string Get(const std::string& path);
    std::string Post(const std::string& path, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values);
    void Close();

    static std::string UrlEncode(const std::string& text);
    static std::string UrlDecode(const std::string& text);

private:
    std::string Exchange(const std::string& request);
};

// The request bytes exactly as Get and Post write them.
std::string HttpGetRequest(const std::string& path, const std::string& host, const std::string& agent);
std::string HttpPostRequest(const std::string& path, const std::string& host, const std::string& agent,
                            const std::string& body);
// The raw bytes of an answer as Get returns them: split at LF, a CR before
// an LF dropped, each line ended by LF, then the final LF dropped.
std::string JoinAnswerLines(const std::string& raw);

}  // namespace wf
