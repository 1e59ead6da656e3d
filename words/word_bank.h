// The word service's process-wide state (the packed `WordBank` and the
// lookup results `WordMatches`), the packing of words into 12-byte records,
// loading the embedded bank, and the offline builder that makes it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// ------------------------------------------------------------------ layout

constexpr size_t kWordBankBytes = 4000000;
constexpr size_t kWordRecordBytes = 12;  // three little-endian 32-bit chunks
constexpr size_t kWordBankRecords = kWordBankBytes / kWordRecordBytes;  // 333,333
// Lookups examine records 0 to 270,000 and no further.
constexpr size_t kWordScanRecords = 270001;
constexpr int kWordMaxLetters = 18;
// The name the engine finds its compressed bank under.
inline constexpr const char* kWordBankResource = "incbin::sowpods_bank_zip.dat";

// One find of a lookup: the word in upper case.
struct WordType {
    std::string word;
};

// ------------------------------------------------------------------ globals
// Both live for the whole process. The bank lies in zeroed static storage,
// is filled by LoadWordBank at start-up (or by the builder in the offline
// tools) and only read afterwards. WordMatches is emptied by each top-level
// CheckWord. ResetWordState puts both back to their start-up state (tests).

alignas(64) extern uint8_t WordBank[kWordBankBytes];
extern std::vector<WordType> WordMatches;
// True when the last lookup stopped at kWordMaxFinds (word_lookup.h) with
// more finds to come; a top-level CheckWord clears it.
extern bool WordMatchesCut;

void ResetWordState();

// Every writer of WordBank in words/ calls this after it is done, and so must
// any other code that changes the bank's bytes: the lookup keeps a copy of
// the bank sorted by word length and rebuilds it when the count has moved.
void WordBankChanged();
uint64_t WordBankGeneration();

// ------------------------------------------------------------------ packing

// Letters 6*chunk+1 to 6*chunk+6 of text, five bits each, the first in the
// lowest bits: A-Z (either case) are 1-26, "?" is 27, anything else 0.
uint32_t PackWordChunk(const std::string& text, int chunk);
// The letters of a record in upper case; zero codes are gaps, not ends.
std::string UnpackWord(uint32_t c0, uint32_t c1, uint32_t c2);
// Chunk (0-2) of record k, read little-endian whatever the machine. Inline:
// the lookup reads 810,003 of them per scan.
inline uint32_t WordChunk(size_t record, int chunk) {
    uint32_t value;
    std::memcpy(&value, WordBank + record * kWordRecordBytes + size_t(chunk) * 4, 4);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    return value;
}

// One bit per five-bit field (bits 0, 5, ... 25) that holds a non-zero code.
inline uint32_t NonZeroFields(uint32_t chunk) {
    return (chunk | chunk >> 1 | chunk >> 2 | chunk >> 3 | chunk >> 4) & 0x02108421u;
}

// How many characters UnpackWord gives for these chunks. Each field of the
// sum counts 0-3; multiplying by the field pattern adds all six fields into
// the top one (bits 25-29), with no carries between fields on the way.
inline int PackedLength(uint32_t c0, uint32_t c1, uint32_t c2) {
    uint32_t perField = NonZeroFields(c0) + NonZeroFields(c1) + NonZeroFields(c2);
    return int(((perField * 0x02108421u) >> 25) & 31u);
}

// ------------------------------------------------------------------ loading

// Inflates the embedded resource into WordBank and sends the two timing
// lines to the debug channel. Reports nothing on failure.
void LoadWordBank();
// LoadWordBank, then the packing self-test debug line (the value of chunk 0
// of "Banana"): StartWordBankLoad and FinishWordBankLoad in one.
void LoadWordBankAtStartup();
// Start-up's two halves of it: the first sends the loading line and inflates
// on a worker thread, so the window can open meanwhile; the second waits for
// the worker, then sends the unzipping line and the self-test. Nothing may
// read WordBank in between. Finish does nothing when no load is under way.
void StartWordBankLoad();
void FinishWordBankLoad();
bool WordBankLoadPending();
// Inflates a zlib stream into WordBank. What does not inflate is left zero,
// whatever the bank held before. Returns the number of bytes inflated.
size_t InflateWordBank(std::string_view compressed);
// The bytes of an embedded resource by name; empty when there is none.
std::string_view EmbeddedResource(std::string_view url);

// ------------------------------------------------------------------ building

struct WordListPacking {
    size_t records = 0;    // records written from byte 0 on
    bool full = false;     // a qualifying line found the bank already full
    size_t stopLine = 0;   // 1-based line number of that line
};

// Clears WordBank and packs every line of 2-18 characters (after upper-casing
// and trimming control characters and spaces) into consecutive records,
// stopping when the bank is full.
WordListPacking PackWordList(std::string_view listText);
// The whole bank as one zlib stream at the default level; empty if it does
// not fit in 4,000,000 bytes.
std::string CompressWordBank();

struct WordBankBuild {
    bool ok = false;
    std::string error;     // why not, when !ok
    WordListPacking packing;
    size_t compressedBytes = 0;
};

// Offline: packs the list file into WordBank and writes "sowpods_bank.dat"
// (the whole bank) and "sowpods_bank_zip.dat" (its zlib stream) into the
// working directory. A list that cannot be read writes nothing.
WordBankBuild BuildWordBank(const std::string& listPath = "sowpods.txt");

}  // namespace wf
