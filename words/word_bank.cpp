// The word service's globals and the five-bit letter packing shared by the
// builder, the loader and the lookup.
#include "words/word_bank.h"

#include <cstring>

namespace wf {

alignas(64) uint8_t WordBank[kWordBankBytes];
std::vector<WordType> WordMatches;
bool WordMatchesCut = false;

namespace {
uint64_t g_bankGeneration = 0;
}  // namespace

void WordBankChanged() { ++g_bankGeneration; }
uint64_t WordBankGeneration() { return g_bankGeneration; }

void ResetWordState() {
    std::memset(WordBank, 0, sizeof WordBank);
    WordBankChanged();
    WordMatchesCut = false;
    // swap rather than clear: a huge earlier result should not keep its memory
    std::vector<WordType>().swap(WordMatches);
}

namespace {

// The five-bit code of one character of a text being packed.
uint32_t LetterCode(unsigned char c) {
    if (c == '?') c = '[';
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    int code = int(c) - 64;
    return (code >= 1 && code <= 27) ? uint32_t(code) : 0u;
}

}  // namespace

uint32_t PackWordChunk(const std::string& text, int chunk) {
    if (chunk < 0 || chunk > 2) return 0;
    size_t first = size_t(chunk) * 6;
    uint32_t sum = 0;
    for (size_t j = 0; j < 6 && first + j < text.size(); ++j)
        sum |= LetterCode(static_cast<unsigned char>(text[first + j])) << (5 * j);
    return sum;
}

std::string UnpackWord(uint32_t c0, uint32_t c1, uint32_t c2) {
    // Gathered in a buffer first, the string then made in one step. Every
    // letter is written and a zero code simply does not advance the end,
    // which saves a branch per position.
    char letters[kWordMaxLetters + 1];
    size_t length = 0;
    for (uint32_t chunk : {c0, c1, c2}) {
        for (int j = 0; j < 6; ++j) {
            uint32_t code = (chunk >> (5 * j)) & 31u;
            letters[length] = char(64 + code);
            length += code != 0;
        }
    }
    return std::string(letters, length);
}

}  // namespace wf
