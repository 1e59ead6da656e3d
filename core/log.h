// The plain-text log "Debug.txt" and the developer-only debug channel.
// The log stays open from start-up until the exit screen closes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf {

// Opens (replacing) the log file; a log that cannot be written is said once
// on stderr, naming the file and the reason.
bool OpenLog(const std::string& path);
void CloseLog();
// One line: each character as one byte, then CR LF. Never fails visibly.
void WriteLog(const std::string& text);

// Timing lines for developers; the shipped configuration discards them.
// Tests and tools may capture them.
void DebugLine(const std::string& text);
extern bool g_debugToStderr;             // tools print debug lines on stderr
extern std::vector<std::string>* g_debugCapture;  // tests collect lines here

// The clock the timing lines measure with, in ms. The platform installs its
// own when it starts; a tool without a platform installs one of its own.
// With none installed every reading is 0.
extern uint32_t (*DebugClock)();
uint32_t DebugClockMs();

}  // namespace wf
