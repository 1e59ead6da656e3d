#include "scores/http_client.h"

#include <algorithm>

namespace wf {

namespace {

// Time since `start` on the platform clock; unsigned subtraction carries it
// across the clock's 2^32 wrap. On the headless machine this is the virtual
// clock that the canned server's waits move, so a silent canned server costs
// virtual seconds, not real ones.
int Elapsed(uint32_t start) { return int(std::min<uint32_t>(plat::ClockMs() - start, 1u << 30)); }

// Reads are made in short rounds so a close request is seen within this.
constexpr int kReadRoundMs = 50;
constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

std::string HttpGetRequest(const std::string& path, const std::string& host, const std::string& agent) {
    return "GET /" + path + " HTTP/1.0\nHost: " + host + "\nUser-Agent: " + agent + "\n\n\r\n";
}

std::string HttpPostRequest(const std::string& path, const std::string& host, const std::string& agent,
                            const std::string& body) {
    return "POST /" + path + " HTTP/1.0\nHost: " + host + "\nUser-Agent: " + agent +
           "\nContent-Length: " + std::to_string(body.size()) +
           "\nContent-Type: application/x-www-form-urlencoded\n\n" + body + "\r\n";
}

std::string JoinAnswerLines(const std::string& raw) {
    std::string out;
    out.reserve(raw.size() + 1);
    for (char c : raw)
        if (c != '\r') out += c;
    // A last line cut short by the end of the stream is still a line.
    if (!out.empty() && out.back() != '\n') out += '\n';
    if (!out.empty()) out.pop_back();
    return out;
}

int Thttp::Open(const std::string& hostName, int autoCloseFlag) {
    Close();
    const std::vector<std::string> addresses = plat::ResolveHost(hostName, lookupMs);
    // The connect bound covers every address tried, not each one.
    const uint32_t start = plat::ClockMs();
    for (const std::string& address : addresses) {
        const int left = connectMs - Elapsed(start);
        if (left <= 0) break;
        sock = plat::TcpConnect(address, port, left);
        if (sock) break;
    }
    if (!sock) return 0;
    host = hostName;
    stream = sock;
    autoClose = autoCloseFlag;
    return 1;
}

std::string Thttp::Exchange(const std::string& request) {
    if (!stream) return {};
    const uint32_t start = plat::ClockMs();
    auto left = [&] { return std::max(0, exchangeMs - Elapsed(start)); };
    std::string raw, chunk;
    bool whole = plat::TcpWrite(stream, request, left());
    while (whole) {
        if (plat::TcpRead(stream, chunk, kReadChunk, std::min(left(), kReadRoundMs))) {
            raw += chunk;
            if (raw.size() > maxAnswer) whole = false;
            continue;
        }
        if (plat::TcpAtEnd(stream)) break;
        if (left() == 0 || (stopWaiting && stopWaiting())) whole = false;
    }
    if (autoClose) Close();
    return whole ? JoinAnswerLines(raw) : std::string();
}

std::string Thttp::Get(const std::string& path) { return Exchange(HttpGetRequest(path, host, agent)); }

std::string Thttp::Post(const std::string& path, const std::vector<std::string>& keys,
                        const std::vector<std::string>& values) {
    std::string body;
    for (size_t i = 0; i < keys.size(); ++i)
        body += UrlEncode(keys[i]) + "=" + UrlEncode(i < values.size() ? values[i] : std::string()) + "&";
    if (!body.empty()) body.pop_back();
    return Exchange(HttpPostRequest(path, host, agent, body));
}

void Thttp::Close() {
    if (stream) plat::TcpClose(stream);
    else if (sock) plat::TcpClose(sock);
    stream = sock = 0;
}

std::string Thttp::UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+' ||
                           c == '-' || c == '.' || c == '_';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Thttp::UrlDecode(const std::string& text) {
    static const std::string kDigits = "0123456789ABCDEF";
    // Only upper-case digits count; anything else (lower case, a missing
    // character at the end) is worth -1, and the code keeps its low 8 bits.
    auto digit = [&](size_t at) {
        if (at >= text.size()) return -1;
        const size_t p = kDigits.find(text[at]);
        return p == std::string::npos ? -1 : int(p);
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        out += char(uint8_t(16 * digit(i + 1) + digit(i + 2)));
        i += 2;
    }
    return out;
}

}  // namespace wf
