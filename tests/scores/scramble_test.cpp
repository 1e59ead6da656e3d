// The checksummed scrambling of score lines: round trips with each key, the
// lengths it gives, and the damage that must come back as "XXX".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "scores/score_state.h"
#include "scores/scramble.h"

namespace wf {
namespace {

const char* const kTitle = "Quillan's Zandrop";
const char* const kTagline = "Hammer the crates, free the pets, ship all the TNT!";

class Scrambling : public ::testing::Test {
protected:
    void SetUp() override { BuildDefaultKey(kTitle, kTagline, 262); }
};

TEST_F(Scrambling, DefaultKeyIsBuiltFromTitleTaglineAndWeek) {
    ASSERT_EQ(std::string(kTagline).size(), 51u);
    ASSERT_EQ(DefaultKey.size(), 2u * (17 + 51));
    for (char c : DefaultKey) {
        EXPECT_GE(static_cast<unsigned char>(c), 31);
        EXPECT_LE(static_cast<unsigned char>(c), 106);
    }
    // First pair by hand, i = 1: T[1 mod 17] = 'u' (117), G[1 mod 51] = 'a' (97).
    // a: (117 + 262 + 7) mod 76 + 32 = 38; (38 + 262 + 5) mod 75 + 31 = 36.
    // b: (97 + 262 + 3) mod 74 + 34 = 100; (100 + 262 + 11) mod 71 + 36 = 54.
    EXPECT_EQ(DefaultKey[0], char(36));
    EXPECT_EQ(DefaultKey[1], char(54));
    const std::string first = DefaultKey;
    BuildDefaultKey(kTitle, kTagline, 263);
    EXPECT_NE(DefaultKey, first);

    std::vector<std::string> lines;
    g_debugCapture = &lines;
    BuildDefaultKey(kTitle, kTagline, 262);
    g_debugCapture = nullptr;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "->:" + first);
}

TEST_F(Scrambling, RoundTripsWithEachKey) {
    const std::string texts[] = {"Hello", "a", "user|secret", std::string("caf\xE9 \xA7 |!}&=", 11),
                                 std::string(3000, 'z'), std::string("\0\x01\xFF", 3)};
    const std::string keys[] = {"", LoginKey, "K", "another key of some length"};
    for (const std::string& key : keys)
        for (const std::string& text : texts) {
            const std::string hex = Scramble(text, key);
            EXPECT_EQ(hex.size(), 2 * (text.size() + 12)) << key;
            EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
            EXPECT_EQ(Unscramble(hex, key), text) << "key \"" << key << "\"";
        }
    EXPECT_EQ(Scramble("Hello", "").size(), 34u);
    EXPECT_NE(Scramble("Hello", ""), Scramble("Hello", LoginKey));
}

TEST_F(Scrambling, AnyOneChangedDigitFailsTheChecksums) {
    const std::string text = "1234|Ada|5|65000000000|1|0|0|0";
    const std::string hex = Scramble(text, "");
    const std::string digits = "0123456789ABCDEF";
    int failed = 0, tried = 0;
    for (size_t i = 0; i < hex.size(); ++i) {
        std::string bad = hex;
        bad[i] = digits[(digits.find(hex[i]) + 7) % 16];
        ++tried;
        if (Unscramble(bad, "") == "XXX") ++failed;
    }
    EXPECT_EQ(failed, tried);
    EXPECT_EQ(Unscramble(hex, LoginKey), "XXX");
}

TEST_F(Scrambling, ShortOddAndForeignTextsGiveXXX) {
    const std::string good = Scramble("abc", "");
    const std::string cases[] = {
        "", "0", "ABCDEF", std::string(24, '0'), std::string(25, 'F'),
        good.substr(0, good.size() - 1),   // odd: the last digit belongs to nothing
        good.substr(0, good.size() - 2),   // one character short
        good + "0",                        // odd: pairs before it would pass
        std::string(good.size(), 'z'),     // nothing hexadecimal
        "abcdef" + good.substr(6),         // lower-case digits count as 0
        std::string(1 << 20, '7'),         // a megabyte of digits
    };
    for (const std::string& hex : cases) EXPECT_EQ(Unscramble(hex, ""), "XXX") << hex.substr(0, 40);
    // 26 digits is the shortest that can hold a character at all.
    EXPECT_EQ(Scramble("x", "").size(), 26u);
    EXPECT_EQ(Unscramble(Scramble("x", ""), ""), "x");
}

TEST(Checksums, RotationsAndSums) {
    EXPECT_EQ(ScrambleChecksum(""), 0);
    EXPECT_EQ(ScrambleChecksum("A"), 65 * 3);
    EXPECT_EQ(ScrambleChecksum("AB"), (65 * 3 + 66 * 6) % 4096);
    EXPECT_EQ(ScrambleChecksum(std::string(100, '\xFF')), (255 * 3 * 5050) % 4096);
    EXPECT_EQ(RotateLeft("abcde", 2), "cdeab");
    EXPECT_EQ(RotateLeft("abcde", 7), "cdeab");
    EXPECT_EQ(RotateLeft("abcde", -1), "eabcd");
    EXPECT_EQ(RotateBack("cdeab", 2), "abcde");
    EXPECT_EQ(RotateBack("abcde", 4095), RotateLeft("abcde", 5 - 4095 % 5));
    EXPECT_EQ(RotateLeft("", 3), "");
}

}  // namespace
}  // namespace wf
