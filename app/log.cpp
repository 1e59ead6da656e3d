/*
 * Writes log lines to the single file OpenLog opens, ending each with CR LF. Debug lines go to an
 * optional capture vector and to stderr, each switched on separately.
 */
#include "app/log.h"

#include <cstdio>

namespace wf {

namespace {
std::FILE* g_logStream = nullptr;
}

bool g_debugToStderr = false;
std::vector<std::string>* g_debugCapture = nullptr;

bool OpenLog(const std::string& path) {
    // Closing first means a second OpenLog replaces the stream rather than leaking it. If fopen
    // fails, later writes are dropped.
    CloseLog();
    g_logStream = std::fopen(path.c_str(), "wb");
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
    std::fflush(g_logStream);
}

void DebugLine(const std::string& text) {
    if (g_debugCapture) g_debugCapture->push_back(text);
    if (g_debugToStderr) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace wf
