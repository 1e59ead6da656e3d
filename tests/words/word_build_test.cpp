// The offline builder: which lines become records, the two files it writes,
// what it does with a list that does not fit or does not exist.
#include <zlib.h>

#include <cstring>

#include "tests/words/word_test_support.h"
#include "words/word_bank.h"

namespace wf {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WordTest;
using test::WriteBytes;

std::string RecordWord(size_t k) { return UnpackWord(WordChunk(k, 0), WordChunk(k, 1), WordChunk(k, 2)); }

bool AllZero(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (WordBank[i] != 0) return false;
    return true;
}

class WordBuild : public WordTest {};

TEST_F(WordBuild, KeepsLinesOfTwoToEighteenCharactersInOrder) {
    ScratchDir dir;
    WriteBytes("sowpods.txt",
               " cat\r\n"                  // trimmed, upper-cased
               "a\n"                       // one letter: skipped
               "abcdefghijklmnopqrs\n"     // 19 letters: skipped
               "\n"
               " \t \r\n"
               "Dog\r\n"
               "don't\n"                   // the apostrophe becomes a gap
               "ab\n"
               "abcdefghijklmnopqr");      // 18 letters, no final newline
    WordBankBuild build = BuildWordBank();
    ASSERT_TRUE(build.ok) << build.error;
    EXPECT_EQ(build.packing.records, 5u);
    EXPECT_FALSE(build.packing.full);

    const char* expected[] = {"CAT", "DOG", "DONT", "AB", "ABCDEFGHIJKLMNOPQR"};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(RecordWord(k), expected[k]) << "record " << k;
    EXPECT_EQ(WordChunk(2, 0), PackWordChunk("DON'T", 0));  // the gap is kept in place
    EXPECT_TRUE(AllZero(5 * kWordRecordBytes, kWordBankBytes));

    // The plain file is the whole bank; the zipped one inflates to exactly it.
    std::string plain = ReadBytes("sowpods_bank.dat");
    ASSERT_EQ(plain.size(), kWordBankBytes);
    EXPECT_EQ(std::memcmp(plain.data(), WordBank, kWordBankBytes), 0);
    std::string zipped = ReadBytes("sowpods_bank_zip.dat");
    EXPECT_EQ(zipped.size(), build.compressedBytes);
    ASSERT_GE(zipped.size(), 2u);
    EXPECT_EQ(uint8_t(zipped[0]), 0x78);  // zlib header, default level
    EXPECT_EQ(uint8_t(zipped[1]), 0x9C);
    std::string inflated(kWordBankBytes + 1, '\0');
    uLongf inflatedLength = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                         reinterpret_cast<const Bytef*>(zipped.data()), uLong(zipped.size())),
              Z_OK);
    ASSERT_EQ(inflatedLength, kWordBankBytes);
    EXPECT_EQ(inflated.compare(0, kWordBankBytes, plain), 0);
}

TEST_F(WordBuild, NamedListIsReadAndOutputGoesToTheWorkingFolder) {
    ScratchDir dir;
    std::filesystem::create_directory("lists");
    WriteBytes("lists/mine.txt", "zebra\n");
    WordBankBuild build = BuildWordBank("lists/mine.txt");
    ASSERT_TRUE(build.ok) << build.error;
    EXPECT_EQ(RecordWord(0), "ZEBRA");
    EXPECT_TRUE(std::filesystem::exists("sowpods_bank.dat"));
    EXPECT_TRUE(std::filesystem::exists("sowpods_bank_zip.dat"));
}

// A list that cannot be read must not quietly become an empty bank that a
// build would then embed.
TEST_F(WordBuild, MissingListWritesNothing) {
    ScratchDir dir;
    WordBankBuild build = BuildWordBank("no-such-list.txt");
    EXPECT_FALSE(build.ok);
    EXPECT_NE(build.error.find("no-such-list.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("sowpods_bank.dat"));
    EXPECT_FALSE(std::filesystem::exists("sowpods_bank_zip.dat"));
}

// Word number n as five letters, so every record is different.
std::string NumberedWord(size_t n) {
    std::string word(5, 'a');
    for (int i = 4; i >= 0; --i, n /= 26) word[size_t(i)] = char('a' + n % 26);
    return word;
}

TEST_F(WordBuild, StopsWhenTheBankIsFullAndSaysSo) {
    ScratchDir dir;
    std::string list;
    const size_t lines = kWordBankRecords + 10;
    for (size_t n = 0; n < lines; ++n) list += NumberedWord(n) + "\n";
    WriteBytes("sowpods.txt", list);

    testing::internal::CaptureStderr();
    WordBankBuild build = BuildWordBank();
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(build.ok) << build.error;

    EXPECT_EQ(build.packing.records, kWordBankRecords);
    EXPECT_TRUE(build.packing.full);
    EXPECT_EQ(build.packing.stopLine, kWordBankRecords + 1);
    EXPECT_NE(said.find("full"), std::string::npos) << said;
    EXPECT_NE(said.find("never be found"), std::string::npos) << said;
    // The last record is the 333,333rd word and the 4 bytes after it stay zero.
    std::string last = NumberedWord(kWordBankRecords - 1);
    for (char& c : last) c = char(c - 'a' + 'A');
    EXPECT_EQ(RecordWord(kWordBankRecords - 1), last);
    EXPECT_TRUE(AllZero(kWordBankRecords * kWordRecordBytes, kWordBankBytes));
    EXPECT_EQ(ReadBytes("sowpods_bank.dat").size(), kWordBankBytes);
}

// A bank that was loaded before a build must not leak into what is built.
TEST_F(WordBuild, PackingReplacesTheWholeBank) {
    std::memset(WordBank, 0xAB, kWordBankBytes);
    WordListPacking packing = PackWordList("cat\n");
    EXPECT_EQ(packing.records, 1u);
    EXPECT_EQ(RecordWord(0), "CAT");
    EXPECT_TRUE(AllZero(kWordRecordBytes, kWordBankBytes));
}

}  // namespace
}  // namespace wf
