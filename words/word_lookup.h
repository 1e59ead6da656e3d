// Wildcard lookup over the packed word bank: CheckWord puts every word of
// the first 270,001 records that fits a pattern into WordMatches (see
// words/word_bank.h for both globals).
#pragma once

#include <string>

namespace wf {

// Each "*" multiplies the work and the finds by 13; past this many a pattern
// is refused rather than left to run for hours.
constexpr int kWordMaxStars = 4;

// Pattern: letters (either case) must match; "*" stands for 0 to 12 letters;
// every other character ("?", digits, spaces, punctuation) for exactly one.
// A character here is one byte. Finds are upper case, in the order of the
// expansions of the "*" (the first "*" varying slowest, each from 0 to 12
// letters) and within each in bank order, duplicates kept.
// top = 1 empties WordMatches first and sends the "Check took " line to the
// debug channel; top = 0 appends quietly. A refused pattern empties the list
// either way and says why on the debug channel. Returns the empty text.
std::string CheckWord(const std::string& pattern, int top);

// True for a pattern CheckWord refuses: more than kWordMaxStars "*".
bool WordPatternRefused(const std::string& pattern);

}  // namespace wf
