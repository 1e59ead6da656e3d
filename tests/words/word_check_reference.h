// The round-by-round word lookup, written as plainly as it is defined: one
// full scan per expansion of the "*", each expansion made by a nested call.
// Tests hold the fast CheckWord to it; the benchmark times both.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "words/word_bank.h"

namespace wf::reference {

inline void CheckWord(const std::string& pattern, int top, std::vector<WordType>& matches) {
    if (top == 1) matches.clear();
    std::string text = pattern;
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c == '?') c = '[';
    }
    if (text.find('*') == std::string::npos) {
        uint32_t p[3] = {0, 0, 0}, m[3] = {0, 0, 0};
        for (size_t pos = 1; pos <= 18; ++pos) {
            size_t q = (pos - 1) / 6, s = 5 * ((pos - 1) % 6);
            int code = pos <= text.size() ? int(static_cast<unsigned char>(text[pos - 1])) - 64 : 0;
            if (code < 1 || code > 27) code = 0;
            p[q] += uint32_t(code) << s;
            if (code >= 1 && code <= 26) m[q] += 31u << s;
        }
        for (int c = 0; c < 3; ++c) p[c] &= m[c];
        for (size_t k = 0; k <= 270000; ++k) {
            uint32_t r0 = WordChunk(k, 0), r1 = WordChunk(k, 1), r2 = WordChunk(k, 2);
            if ((r0 & m[0]) == p[0] && (r1 & m[1]) == p[1] && (r2 & m[2]) == p[2]) {
                std::string word = UnpackWord(r0, r1, r2);
                if (word.size() == text.size()) matches.push_back({word});
            }
        }
    } else {
        // The one step beyond the definition: when the letters and "?" alone
        // are longer than 18, no expansion fits a word, so the 13 rounds (and
        // theirs, and so on) would add nothing. Without it five "*" take hours.
        if (text.size() - size_t(std::count(text.begin(), text.end(), '*')) > 18) return;
        size_t star = text.find('*');
        for (int n = 0; n <= 12; ++n) {
            std::string expanded = text.substr(0, star) + std::string(size_t(n), '?') + text.substr(star + 1);
            CheckWord(expanded, 0, matches);
        }
    }
}

// The finds as one list of words, for comparing with WordMatches.
inline std::vector<std::string> Words(const std::vector<WordType>& matches) {
    std::vector<std::string> words;
    words.reserve(matches.size());
    for (const WordType& find : matches) words.push_back(find.word);
    return words;
}

}  // namespace wf::reference
