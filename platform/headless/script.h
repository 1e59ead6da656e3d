// The input script: timed input events as text, one per line, read by the
// headless back end and written by the real one when a session is recorded.
//   <ms> down VK | up VK | press VK | type TEXT | mouse X Y | mousedown B | mouseup B | close | term
// `#` starts a comment; blank lines are allowed.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace wf::plat {

struct ScriptEvent {
    uint64_t ms = 0;
    Event event{EventType::Close};
    bool terminate = false;  // "term": the system asks the program to end (as SIGTERM does)
};

// Parses a whole script into events ordered by time (ties keep script order).
// On a malformed line returns false with `error` naming the line number.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

// One script line (without line end) for an event at `ms`; empty for events
// the script cannot express.
std::string ScriptLine(uint64_t ms, const Event& event);

}  // namespace wf::plat
