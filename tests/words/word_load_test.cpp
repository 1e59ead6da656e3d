// Loading the embedded bank: it is exactly the build of the committed list,
// start-up's debug lines, and what a stream that fails to inflate leaves.
#include <cstring>
#include <regex>

#include "tests/words/word_test_support.h"
#include "words/word_bank.h"
#include "words/word_lookup.h"

namespace wf {
namespace {

using test::ReadBytes;
using test::WordTest;

std::vector<uint8_t> BankCopy() { return std::vector<uint8_t>(WordBank, WordBank + kWordBankBytes); }

bool AllZero(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (WordBank[i] != 0) return false;
    return true;
}

// What the empty pattern must find: one entry per all-zero scanned record.
size_t ZeroRecords() {
    size_t zero = 0;
    for (size_t k = 0; k < kWordScanRecords; ++k)
        zero += WordChunk(k, 0) == 0 && WordChunk(k, 1) == 0 && WordChunk(k, 2) == 0;
    return zero;
}

class WordLoad : public WordTest {};

TEST_F(WordLoad, EmbeddedBankIsTheBuildOfTheList) {
    std::string list = ReadBytes(test::CommittedListPath());
    ASSERT_FALSE(list.empty()) << test::CommittedListPath();
    WordListPacking packing = PackWordList(list);
    EXPECT_FALSE(packing.full);
    // Every word of the list lies where lookups reach.
    EXPECT_GT(packing.records, 200000u);
    EXPECT_LE(packing.records, kWordScanRecords);
    std::vector<uint8_t> built = BankCopy();

    // Byte for byte the stream the builder makes of the list.
    std::string_view embedded = EmbeddedResource(kWordBankResource);
    EXPECT_LT(embedded.size(), 1000000u);
    EXPECT_TRUE(CompressWordBank() == embedded) << "the embedded bank is not the build of " << test::CommittedListPath();

    ResetWordState();
    LoadWordBank();
    EXPECT_EQ(std::memcmp(WordBank, built.data(), kWordBankBytes), 0);
    EXPECT_TRUE(AllZero(packing.records * kWordRecordBytes, kWordBankBytes));
}

TEST_F(WordLoad, StartupSendsTheTimingLinesAndThePackingSelfTest) {
    LoadWordBankAtStartup();
    ASSERT_EQ(debug.size(), 3u);
    EXPECT_TRUE(std::regex_match(debug[0], std::regex("Loaded Word List : Took [0-9]+ millisecs"))) << debug[0];
    EXPECT_TRUE(std::regex_match(debug[1], std::regex("Unzipped Word List : Took [0-9]+ millisecs"))) << debug[1];
    // B A N A N A = 2, 1, 14, 1, 14, 1 at five bits each
    EXPECT_EQ(debug[2], std::to_string(2 + 1 * 32 + 14 * 1024 + 1 * 32768 + 14 * 1048576 + 1 * 33554432));
    EXPECT_EQ(debug[2], "48281634");
}

TEST_F(WordLoad, UnknownResourceNameIsEmpty) {
    EXPECT_TRUE(EmbeddedResource("incbin::no_such_file.dat").empty());
    EXPECT_FALSE(EmbeddedResource("incbin::sowpods_bank_zip.dat").empty());
}

// A stream that breaks off leaves what it inflated and zero after it, even
// over a bank that was full before; lookups then work on what is there.
TEST_F(WordLoad, TruncatedStreamLeavesTheRestZero) {
    LoadWordBank();
    std::vector<uint8_t> good = BankCopy();
    std::string_view embedded = EmbeddedResource(kWordBankResource);

    size_t inflated = InflateWordBank(embedded.substr(0, embedded.size() / 2));
    EXPECT_GT(inflated, 0u);
    EXPECT_LT(inflated, kWordBankBytes);
    EXPECT_EQ(std::memcmp(WordBank, good.data(), inflated), 0);
    EXPECT_TRUE(AllZero(inflated, kWordBankBytes));

    // CAT is early in the list, inside the part that inflated.
    CheckWord("cat", 1);
    ASSERT_EQ(WordMatches.size(), 1u);
    EXPECT_EQ(WordMatches[0].word, "CAT");
    CheckWord("", 1);
    EXPECT_GE(ZeroRecords(), kWordScanRecords - inflated / kWordRecordBytes - 1);
    EXPECT_EQ(WordMatches.size(), ZeroRecords());
}

TEST_F(WordLoad, StreamsThatDoNotInflateLeaveAZeroBank) {
    LoadWordBank();
    std::string_view embedded = EmbeddedResource(kWordBankResource);
    std::string corrupt(embedded);
    for (size_t i = corrupt.size() / 3; i < corrupt.size() / 3 + 64; ++i) corrupt[i] = char(~corrupt[i]);

    const std::string streams[] = {"", "not a zlib stream at all", std::string(4096, '\xFF'), corrupt};
    for (const std::string& stream : streams) {
        std::memset(WordBank, 0x5A, kWordBankBytes);
        size_t inflated = InflateWordBank(stream);
        EXPECT_LE(inflated, kWordBankBytes);
        EXPECT_TRUE(AllZero(inflated, kWordBankBytes)) << "stream of " << stream.size() << " bytes";
        CheckWord("c*t", 1);  // whatever the bank holds, lookups run
        CheckWord("", 1);
        EXPECT_EQ(WordMatches.size(), ZeroRecords());
    }
}

}  // namespace
}  // namespace wf

// Ending the program while the bank still inflates (a window closed or a
// termination during start-up) ends it normally, never by abort.
TEST(WordLoadExit, AProgramEndingDuringTheInflateExitsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            wf::StartWordBankLoad();
            std::exit(wf::WordBankLoadPending() ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}
