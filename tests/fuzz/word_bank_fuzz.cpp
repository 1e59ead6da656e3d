// The word bank arrives as a zlib stream inflated into the fixed bank; a
// broken or oversized stream must fill at most the bank and leave the rest
// zero, and every record must unpack to the length the fast count gives.
#include <cstdint>
#include <string_view>

#include "words/word_bank.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Records whose unpacking is compared with the fast length count.
constexpr size_t kCheckedRecords = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t inflated = wf::InflateWordBank(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(inflated <= wf::kWordBankBytes);
    for (size_t at = inflated; at < wf::kWordBankBytes && at < inflated + 64; ++at) FUZZ_CHECK(wf::WordBank[at] == 0);
    FUZZ_CHECK(inflated == wf::kWordBankBytes || wf::WordBank[wf::kWordBankBytes - 1] == 0);
    for (size_t k = 0; k < kCheckedRecords && k * wf::kWordRecordBytes < inflated; ++k) {
        const uint32_t c0 = wf::WordChunk(k, 0), c1 = wf::WordChunk(k, 1), c2 = wf::WordChunk(k, 2);
        FUZZ_CHECK(wf::UnpackWord(c0, c1, c2).size() == size_t(wf::PackedLength(c0, c1, c2)));
    }
    return 0;
}
