// Wildcard lookup over the packed word bank: CheckWord puts every word of
// the first 270,001 records that fits a pattern into WordMatches (see
// words/word_bank.h for both globals).
#pragma once

#include <string>

namespace wf {

// Each "*" multiplies the finds by up to 13: "****" alone has 67 million
// (2.3 GB of words). WordMatches stops growing at this many; below it the
// finds are exactly those the lookup defines.
constexpr size_t kWordMaxFinds = 1000000;

// Pattern: letters (either case) must match; "*" stands for 0 to 12 letters;
// every other character ("?", digits, spaces, punctuation) for exactly one.
// A character here is one byte. Finds are upper case, in the order of the
// expansions of the "*" (the first "*" varying slowest, each from 0 to 12
// letters) and within each in bank order, duplicates kept.
// top = 1 empties WordMatches first and sends the "Check took " line to the
// debug channel; top = 0 appends quietly. A lookup that reaches kWordMaxFinds
// in the list keeps the finds so far, sets WordMatchesCut and says so on the
// debug channel. Returns the empty text.
std::string CheckWord(const std::string& pattern, int top);

}  // namespace wf
