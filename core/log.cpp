#include "core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wf {

namespace {
std::FILE* g_logStream = nullptr;
std::string g_logPath;
bool g_logFailureSaid = false;

// A log that cannot be written cannot report itself: stderr says it once,
// not once per line.
void SayLogFailure(int error) {
    if (g_logFailureSaid) return;
    g_logFailureSaid = true;
    std::fprintf(stderr, "zandrop: cannot write the log \"%s\": %s\n", g_logPath.c_str(), std::strerror(error));
}
}  // namespace

bool g_debugToStderr = false;
std::vector<std::string>* g_debugCapture = nullptr;
uint32_t (*DebugClock)() = nullptr;

uint32_t DebugClockMs() { return DebugClock ? DebugClock() : 0; }

bool OpenLog(const std::string& path) {
    CloseLog();
    g_logPath = path;
    g_logFailureSaid = false;
    g_logStream = std::fopen(path.c_str(), "wb");
    if (!g_logStream) SayLogFailure(errno);
    return g_logStream != nullptr;
}

void CloseLog() {
    if (g_logStream) std::fclose(g_logStream);
    g_logStream = nullptr;
}

void WriteLog(const std::string& text) {
    if (!g_logStream) return;
    std::fwrite(text.data(), 1, text.size(), g_logStream);
    std::fwrite("\r\n", 1, 2, g_logStream);
    // Flushed per line so that a crash still leaves the log readable.
    if (std::fflush(g_logStream) != 0 || std::ferror(g_logStream)) {
        SayLogFailure(errno);
        std::clearerr(g_logStream);
    }
}

void DebugLine(const std::string& text) {
    if (g_debugCapture) g_debugCapture->push_back(text);
    if (g_debugToStderr) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace wf
