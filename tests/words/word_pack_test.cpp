// Five-bit letter packing: the chunk values, the wildcard code, what becomes
// a gap, and unpacking back to text.
#include <gtest/gtest.h>

#include <random>

#include "words/word_bank.h"

namespace wf {
namespace {

TEST(WordPack, ChunkValues) {
    struct Case {
        const char* text;
        int chunk;
        uint32_t expected;
    };
    const Case cases[] = {
        {"ABC", 0, 3137},                              // 1 + 2*32 + 3*1024
        {"ABC", 1, 0},                                 // shorter than 7 letters
        {"ABCDEFGH", 1, 263},                          // 7 + 8*32
        {"ABCDEFGH", 0, 1 + (2 << 5) + (3 << 10) + (4 << 15) + (5 << 20) + (6u << 25)},
        {"abc", 0, 3137},                              // lower case packs as upper
        {"?", 0, 27},                                  // the wildcard, as "["
        {"[", 0, 27},
        {"A-C", 0, 1 + (3 << 10)},                     // non-letters are code 0
        {"A'C", 0, 1 + (3 << 10)},
        {"A7C", 0, 1 + (3 << 10)},
        {"@", 0, 0},                                   // code 0 by subtraction
        {"\\]^_`{", 0, 0},                             // codes 28-31 and beyond become 0
        {"\xC9\xE9", 0, 0},                            // bytes above 127
        {"ABCDEFGHIJKLMNOPQRS", 2, 13 + (14 << 5) + (15 << 10) + (16 << 15) + (17 << 20) + (18u << 25)},
        {"", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PackWordChunk(c.text, c.chunk), c.expected) << c.text << " chunk " << c.chunk;
}

TEST(WordPack, UnpackSkipsZeroCodesWithoutEndingTheWord) {
    EXPECT_EQ(UnpackWord(0, 0, 0), "");
    EXPECT_EQ(UnpackWord(3137, 0, 0), "ABC");
    EXPECT_EQ(UnpackWord(27, 0, 0), "[");
    EXPECT_EQ(UnpackWord(1 + (3 << 10), 0, 0), "AC");  // a gap in the middle
    EXPECT_EQ(UnpackWord(0, 263, 0), "GH");           // an empty first chunk
    EXPECT_EQ(UnpackWord(0, 0, 26u << 25), "Z");
}

TEST(WordPack, EveryLengthRoundTrips) {
    const std::string letters = "ABCDEFGHIJKLMNOPQR";
    for (size_t n = 0; n <= letters.size(); ++n) {
        std::string word = letters.substr(0, n);
        std::string lower = word;
        for (char& c : lower) c = char(c - 'A' + 'a');
        EXPECT_EQ(UnpackWord(PackWordChunk(lower, 0), PackWordChunk(lower, 1), PackWordChunk(lower, 2)), word);
    }
}

// The lookup measures lengths without unpacking; it must agree with
// UnpackWord for any bits at all, including the two unused top bits.
TEST(WordPack, PackedLengthAgreesWithUnpackWord) {
    std::mt19937 random(262);
    std::uniform_int_distribution<int> field(0, 31);
    for (int i = 0; i < 20000; ++i) {
        uint32_t c[3];
        for (uint32_t& chunk : c) {
            chunk = random();
            if (i % 2) {  // sparse words too, not only dense random bits
                chunk = 0;
                for (int j = 0; j < 6; ++j)
                    if (random() % 3 == 0) chunk |= uint32_t(field(random)) << (5 * j);
            }
        }
        ASSERT_EQ(size_t(PackedLength(c[0], c[1], c[2])), UnpackWord(c[0], c[1], c[2]).size())
            << c[0] << " " << c[1] << " " << c[2];
    }
}

}  // namespace
}  // namespace wf
