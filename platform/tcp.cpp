// Forwards the TCP calls to the active back end (real sockets when none is
// started) and holds what both back ends share: the wait hook, the clamp on
// time-outs and the line reader over a byte buffer.
#include <algorithm>

#include "platform/tcp_backends.h"

namespace wf::plat {

namespace {

struct TcpShared {
    TcpWaitHook hook = nullptr;
    bool loopback = false;
};

TcpShared g;

bool IsHeadless() { return Active() == Backend::Headless && !g.loopback; }
bool LoopbackOnly() { return Active() == Backend::Headless && g.loopback; }

}  // namespace

void SetTcpWaitHook(TcpWaitHook hook) { g.hook = hook; }
void SetLoopbackNet(bool on) { g.loopback = on; }

bool IsLoopbackAddress(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}
TcpWaitHook CurrentTcpWaitHook() { return g.hook; }

int ClampWait(int timeoutMs) { return std::clamp(timeoutMs, 0, kTcpMaxWaitMs); }

LineTake TakeLine(const std::string& buffer, size_t& pos, bool ended, size_t maxLength, std::string& line) {
    size_t lf = buffer.find('\n', pos);
    size_t end = lf == std::string::npos ? buffer.size() : lf;
    size_t length = end - pos;
    if (length > 0 && buffer[end - 1] == '\r') --length;
    // Checked before the line end is seen, so a peer that never sends one
    // cannot make the buffer grow past the limit.
    if (length > maxLength) return LineTake::TooLong;
    if (lf == std::string::npos) {
        if (!ended) return LineTake::NeedMore;
        if (pos == buffer.size()) return LineTake::End;
    }
    line.assign(buffer, pos, length);
    pos = lf == std::string::npos ? buffer.size() : lf + 1;
    return LineTake::Line;
}

#define WF_TCP_FORWARD(call) return IsHeadless() ? headless::call : real::call

// A headless run on loopback stays on this machine: a name that resolves
// elsewhere resolves to nothing, and no other address is dialled.
std::vector<std::string> ResolveHost(const std::string& name, int timeoutMs) {
    if (LoopbackOnly()) {
        std::vector<std::string> found = real::ResolveHost(name, timeoutMs);
        std::erase_if(found, [](const std::string& a) { return !IsLoopbackAddress(a); });
        return found;
    }
    WF_TCP_FORWARD(ResolveHost(name, timeoutMs));
}
TcpId TcpConnect(const std::string& address, int port, int timeoutMs) {
    if (LoopbackOnly() && !IsLoopbackAddress(address)) {
        SetLastError("a headless run reaches loopback addresses only, not " + address);
        return 0;
    }
    WF_TCP_FORWARD(TcpConnect(address, port, timeoutMs));
}
bool TcpWrite(TcpId connection, const std::string& bytes, int timeoutMs) {
    WF_TCP_FORWARD(TcpWrite(connection, bytes, timeoutMs));
}
bool TcpReadLine(TcpId connection, std::string& line, size_t maxLength, int timeoutMs) {
    line.clear();
    WF_TCP_FORWARD(TcpReadLine(connection, line, std::min(maxLength, kTcpMaxChunk), timeoutMs));
}
bool TcpRead(TcpId connection, std::string& bytes, size_t maxBytes, int timeoutMs) {
    bytes.clear();
    WF_TCP_FORWARD(TcpRead(connection, bytes, std::min(maxBytes, kTcpMaxChunk), timeoutMs));
}
bool TcpAtEnd(TcpId connection) { WF_TCP_FORWARD(TcpAtEnd(connection)); }
void TcpClose(TcpId connection) { WF_TCP_FORWARD(TcpClose(connection)); }

#undef WF_TCP_FORWARD

}  // namespace wf::plat
