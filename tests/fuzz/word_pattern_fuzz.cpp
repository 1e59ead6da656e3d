// Wildcard lookups over the real embedded bank. Every find must fit the
// pattern by the plain rules (letters match either case, "*" is 0-12 letters,
// any other byte exactly one), checked here by a slow matcher that shares no
// code with the packed scan.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "words/word_bank.h"
#include "words/word_lookup.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Longer than any word plus its "*": more length only repeats refusals.
constexpr size_t kMaxPatternBytes = 32;
// Each "*" multiplies the lookup's work by 13; more than this many was
// refused by the lookup until it learned to stream them.
constexpr long kMaxStars = 4;
// Finds checked against the slow matcher per lookup.
constexpr size_t kCheckedFinds = 2000;

bool g_bankLoaded = false;

bool Fits(std::string_view pattern, std::string_view word) {
    if (pattern.empty()) return word.empty();
    const unsigned char c = static_cast<unsigned char>(pattern[0]);
    if (c == '*') {
        for (size_t n = 0; n <= 12 && n <= word.size(); ++n)
            if (Fits(pattern.substr(1), word.substr(n))) return true;
        return false;
    }
    if (word.empty()) return false;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter && (c & 0xDF) != static_cast<unsigned char>(word[0])) return false;
    return Fits(pattern.substr(1), word.substr(1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxPatternBytes) return 0;
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    const long stars = std::count(pattern.begin(), pattern.end(), '*');
    const long letters = std::count_if(pattern.begin(), pattern.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    // Until the lookup caps its finds, "*" with few letters to pin them ask
    // for tens of millions of finds (gigabytes): each "*" past the second
    // must bring a letter.
    if (stars > kMaxStars || stars > letters + 2) return 0;
    if (!g_bankLoaded) {
        wf::LoadWordBank();
        g_bankLoaded = true;
    }
    wf::CheckWord(pattern, 1);
    const size_t checked = std::min(wf::WordMatches.size(), kCheckedFinds);
    for (size_t i = 0; i < checked; ++i) FUZZ_CHECK(Fits(pattern, wf::WordMatches[i].word));
    return 0;
}
