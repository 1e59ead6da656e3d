// Internal to platform/: the TCP operations each back end provides, the
// buffer logic both share for lines, and the headless twin's start and stop.
#pragma once

#include <string>

#include "platform/backends.h"

namespace wf::plat {

#define WF_BACKEND_TCP_OPS                                                            \
    std::vector<std::string> ResolveHost(const std::string& name, int timeoutMs);     \
    TcpId TcpConnect(const std::string& address, int port, int timeoutMs);            \
    bool TcpWrite(TcpId connection, const std::string& bytes, int timeoutMs);         \
    bool TcpReadLine(TcpId connection, std::string& line, size_t maxLength, int timeoutMs); \
    bool TcpRead(TcpId connection, std::string& bytes, size_t maxBytes, int timeoutMs); \
    bool TcpAtEnd(TcpId connection);                                                  \
    void TcpClose(TcpId connection);                                                  \
    void TcpCloseAll();

namespace real {
WF_BACKEND_TCP_OPS
}
namespace headless {
WF_BACKEND_TCP_OPS
// Loads the canned exchanges named by the options (the record of what was
// sent starts empty and outlives Stop); false with `error` naming the file
// and line when they cannot be used.
bool StartNet(const StartOptions& options, std::string& error);
// Takes the local date's epoch from the options; false on a malformed one.
bool StartDate(const StartOptions& options, std::string& error);
// Virtual milliseconds since the headless back end started.
uint64_t ElapsedMs();
}

int ClampWait(int timeoutMs);

// Headless runs whose TCP goes to real servers on this machine (a test's own
// score server) instead of canned ones; set when a back end starts.
void SetLoopbackNet(bool on);
bool IsLoopbackAddress(const std::string& address);

// A back end's open connection by id: null, with the reason as LastError,
// when there is none or it broke.
template <class Table>
typename Table::mapped_type* FindOpenConnection(Table& open, TcpId id) {
    auto it = open.find(id);
    if (it == open.end()) {
        SetLastError("no open connection " + std::to_string(id));
        return nullptr;
    }
    if (it->second.broken) {
        SetLastError("connection " + std::to_string(id) + " is broken");
        return nullptr;
    }
    return &it->second;
}
TcpWaitHook CurrentTcpWaitHook();

// What the bytes buffered from `pos` on give a line reader.
enum class LineTake { Line, NeedMore, TooLong, End };
// Takes one line from `buffer` at `pos` when the buffer holds one (or holds
// a last, cut-short line and `ended`); advances `pos` past it.
LineTake TakeLine(const std::string& buffer, size_t& pos, bool ended, size_t maxLength, std::string& line);

}  // namespace wf::plat
