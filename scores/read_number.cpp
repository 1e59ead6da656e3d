// The score texts' number reader, apart from the date helpers so that the
// scrambling library (shared with the score server) needs no platform.
#include <algorithm>
#include <climits>

#include "scores/date_time.h"

namespace wf {

int64_t ReadNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number, whose range is one larger, so that
    // INT64_MIN reads exactly; longer digit runs stick at the limit.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value < (INT64_MIN + digit) / 10) value = INT64_MIN;
        else value = value * 10 - digit;
    }
    if (negative) return value;
    return value == INT64_MIN ? INT64_MAX : -value;
}

int32_t ReadNumber32(const std::string& text) {
    return int32_t(std::clamp<int64_t>(ReadNumber(text), INT32_MIN, INT32_MAX));
}

}  // namespace wf
