#include "core/text.h"

#include <algorithm>
#include <climits>

namespace wf {

std::string ThreeDigits(int n) {
    const std::string digits = "000" + std::to_string(n);
    return digits.substr(digits.size() - 3);
}

std::string_view TrimView(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

std::string TrimText(const std::string& text) { return std::string(TrimView(text)); }

std::string UpperText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

namespace {

// 1-based position of `what` in `text` at or after `from`, 0 when absent.
long FindFrom(const std::string& text, const std::string& what, long from) {
    if (what.empty() || from < 1 || from > static_cast<long>(text.size())) return 0;
    size_t at = text.find(what, static_cast<size_t>(from - 1));
    return at == std::string::npos ? 0 : static_cast<long>(at) + 1;
}

// Substring from 1-based `start`; a negative length runs to the end.
std::string Mid(const std::string& text, long start, long length) {
    if (start < 1) start = 1;
    if (start > static_cast<long>(text.size())) return "";
    if (length < 0) return text.substr(static_cast<size_t>(start - 1));
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    return v >= 0 && v < base ? v : -1;
}

}  // namespace

std::string Field(const std::string& text, const std::string& delimiter, int n, int spaceSplits) {
    const std::string t = TrimText(text);
    long start = 1;
    long prev = 0;
    // Every round either moves `start` on or marks the field as beyond the
    // end, which nothing clears; stopping there keeps huge n cheap.
    for (int round = 1; round < n; ++round) {
        long d = FindFrom(t, delimiter, start);
        // The next field starts after the whole delimiter, so delimiters of
        // several characters (the score file's separator) leave no remnant in
        // the field that follows.
        long after = d > 0 ? d + static_cast<long>(delimiter.size()) : 1;
        long next = prev;
        if (after > prev) next = after;
        if (spaceSplits == 1) {
            long s = FindFrom(t, " ", start);
            if (s > 0 && s + 1 < next) next = s + 1;
        }
        if (prev >= after) return "-+-";
        start = next;
        prev = next;
    }
    long length = FindFrom(t, delimiter, start) - start;
    if (spaceSplits == 1) {
        long s = FindFrom(t, " ", start);
        if (s > 0 && s - start < length) length = s - start;
    }
    return Mid(t, start, length);
}

int32_t HexToInt(const std::string& text) {
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit = 0;
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        result = result * 16u + digit;
    }
    return static_cast<int32_t>(result);
}

int32_t TextToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    // The magnitude stops growing one past INT32_MAX, which is all either
    // sign needs; later digits are still consumed but change nothing.
    const int64_t cap = int64_t{INT32_MAX} + 1;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i], base);
        if (digit < 0) break;
        magnitude = std::min(cap, magnitude * base + digit);
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t AbsInt(int32_t value) {
    if (value == INT32_MIN) return INT32_MAX;
    return value < 0 ? -value : value;
}

}  // namespace wf
