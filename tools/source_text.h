// What the hand-written asset sources (font list, icon and sprite sheets,
// sound recipes) share when they are read: lines without their outer blanks,
// and errors that name the line a person has to mend.
#pragma once

#include <string>

namespace wf::tools {

inline std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Sets `error` to "line N: why" and returns false, for `return Fail(...)`.
inline bool Fail(std::string& error, int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace wf::tools
