// Small text helpers shared by every layer: fields of a delimited line, the
// integer conversions of the settings and pattern files, trimming and case.
// Pure functions over their arguments; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wf {

// The last three digits of "000" followed by n: 7 gives "007", 262 "262".
std::string ThreeDigits(int n);

// The n-th field (1-based) of the trimmed text; "-+-" past the last field.
std::string Field(const std::string& text, const std::string& delimiter, int n, int spaceSplits);
// Hexadecimal digits, most significant first; "A"-"F" upper case only, any
// other character counts as its own integer conversion. Accumulates modulo
// 2^32, so eight digits give the 32-bit pattern they spell.
int32_t HexToInt(const std::string& text);
// Leading white space, optional sign, then decimal digits, "$" hexadecimal or
// "%" binary; stops at the first misfit; no digits give 0. Values beyond the
// int range saturate at INT32_MIN / INT32_MAX.
int32_t TextToInt(const std::string& text);
// Absolute value that saturates: the most negative int gives INT32_MAX.
int32_t AbsInt(int32_t value);

// The text without leading and trailing characters of code 32 or less: as a
// copy, or as a view into the same characters.
std::string TrimText(const std::string& text);
std::string_view TrimView(std::string_view text);
std::string UpperText(const std::string& text);

// Visits the lines of a text the way the program's text files store them:
// split at LF, a CR just before the LF dropped, a last line without an LF
// still visited, an LF at the very end starting no further line.
// `visit(line, number)` (numbers from 1) returns false to stop early; the
// result is false when it did.
template <class Visit>
bool ForEachLine(std::string_view text, Visit&& visit) {
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!visit(line, ++number)) return false;
    }
    return true;
}

}  // namespace wf
