// Wildcard lookup: what "?" and "*" find, in which order and how often, the
// scan range, the bound on the list, and the one-pass CheckWord held to the round-by-round
// reference on the real bank and on banks with odd records.
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>

#include "tests/words/word_check_reference.h"
#include "tests/words/word_test_support.h"
#include "words/word_bank.h"
#include "words/word_lookup.h"

namespace wf {
namespace {

using test::WordTest;
using Words = std::vector<std::string>;

void Bank(std::initializer_list<const char*> words) {
    std::string list;
    for (const char* word : words) list += std::string(word) + "\n";
    PackWordList(list);
}

void PutRecord(size_t k, uint32_t c0, uint32_t c1, uint32_t c2) {
    uint32_t chunks[3] = {c0, c1, c2};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i) WordBank[k * kWordRecordBytes + size_t(c) * 4 + size_t(i)] = uint8_t(chunks[c] >> (8 * i));
    WordBankChanged();
}

Words Find(const std::string& pattern) {
    CheckWord(pattern, 1);
    return reference::Words(WordMatches);
}

// Fails with the pattern and the first difference when the two disagree.
// Past kWordMaxFinds the list must be the reference's first finds, and cut.
void ExpectSameAsReference(const std::string& pattern) {
    std::vector<WordType> expected;
    reference::CheckWord(pattern, 1, expected);
    Words want = reference::Words(expected);
    const bool over = want.size() > kWordMaxFinds;
    if (over) want.resize(kWordMaxFinds);
    Words got = Find(pattern);
    EXPECT_EQ(WordMatchesCut, over) << "pattern \"" << pattern << "\"";
    if (got == want) return;
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    ADD_FAILURE() << "pattern \"" << pattern << "\": " << got.size() << " finds, reference " << want.size()
                  << "; first difference at " << at << ": \"" << (at < got.size() ? got[at] : "(end)") << "\" vs \""
                  << (at < want.size() ? want[at] : "(end)") << "\"";
}

class WordLookup : public WordTest {
protected:
    // Bank order differs from length order, so the order of finds shows.
    void SetUp() override {
        WordTest::SetUp();
        Bank({"chalcographist", "cart", "cot", "cat", "ct", "chemoattractant", "dog", "don't", "abcdefghijklmnopqr"});
    }
};

TEST_F(WordLookup, WhatPatternsFind) {
    struct Case {
        std::string pattern;
        Words expected;
    };
    const Case cases[] = {
        {"cat", {"CAT"}},
        {"CaT", {"CAT"}},
        {"c?t", {"COT", "CAT"}},  // never CT or CART
        {"c-t", {"COT", "CAT"}},  // any non-letter stands for one letter
        {"c1t", {"COT", "CAT"}},
        {"c t", {"COT", "CAT"}},
        {"c[t", {"COT", "CAT"}},
        // by the length "*" stands for, then bank order; 15 letters is too long
        {"c*t", {"CT", "COT", "CAT", "CART", "CHALCOGRAPHIST"}},
        {"*t", {"CT", "COT", "CAT", "CART"}},     // 13 letters at most
        {"ch*", {"CHALCOGRAPHIST"}},
        {"abcdefghijklmnopqr", {"ABCDEFGHIJKLMNOPQR"}},
        {std::string(18, '?'), {"ABCDEFGHIJKLMNOPQR"}},
        {"abcdefghijklmnopqr*", {"ABCDEFGHIJKLMNOPQR"}},
        {std::string(19, '?'), {}},               // nothing stored is that long
        {"abcdefghijklmnopqrs", {}},
        // "don't" is stored as D O N gap T and unpacks as DONT: its length is 4
        {"don?t", {}},
        {"dont", {}},
        {"d*", {"DOG", "DONT"}},
        {"zebra", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.pattern), c.expected) << "pattern \"" << c.pattern << "\"";
}

TEST_F(WordLookup, TwoStarsKeepEveryDuplicate) {
    Words found = Find("c**t");
    // one copy per way of splitting the letters between C and T
    EXPECT_EQ(std::count(found.begin(), found.end(), "CT"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "CAT"), 2);
    EXPECT_EQ(std::count(found.begin(), found.end(), "CART"), 3);
    EXPECT_EQ(std::count(found.begin(), found.end(), "CHALCOGRAPHIST"), 13);
    // 15 letters: beyond one "*", within reach of two
    EXPECT_EQ(std::count(found.begin(), found.end(), "CHEMOATTRACTANT"), 12);
    const Words start = {"CT", "COT", "CAT", "CART"};  // first "*" empty, second growing
    ASSERT_GE(found.size(), start.size());
    EXPECT_EQ(Words(found.begin(), found.begin() + 4), start);
    ExpectSameAsReference("c**t");
}

TEST_F(WordLookup, EmptyPatternFindsEveryEmptyRecord) {
    Words found = Find("");
    EXPECT_EQ(found.size(), kWordScanRecords - 9);
    EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](const std::string& w) { return w.empty(); }));
}

TEST_F(WordLookup, ScanStopsAfterRecord270000) {
    const uint32_t cat = PackWordChunk("CAT", 0);
    PutRecord(kWordScanRecords - 1, cat, 0, 0);
    PutRecord(kWordScanRecords, cat, 0, 0);
    PutRecord(kWordBankRecords - 1, cat, 0, 0);
    EXPECT_EQ(Find("cat").size(), 2u);   // record 3 and record 270,000
    EXPECT_EQ(Find("c*"), (Words{"CT", "COT", "CAT", "CAT", "CART"}));
    ExpectSameAsReference("c*");
}

// A "*" lookup reads a copy of the bank made on first use: a bank packed or
// changed after that must be what the next lookup sees.
TEST_F(WordLookup, StarLookupsFollowTheBankWhenItChanges) {
    Bank({"cat", "cot"});
    EXPECT_EQ(Find("c*t"), (Words{"CAT", "COT"}));
    PutRecord(0, PackWordChunk("CUT", 0), 0, 0);
    EXPECT_EQ(Find("c*t"), (Words{"CUT", "COT"}));
    Bank({"coast", "cat"});
    EXPECT_EQ(Find("c*t"), (Words{"CAT", "COAST"}));
    ResetWordState();
    EXPECT_TRUE(Find("c*t").empty());
}

TEST_F(WordLookup, TopLevelCallStartsAFreshList) {
    EXPECT_EQ(Find("cat").size(), 1u);
    EXPECT_TRUE(Find("zebra").empty());  // emptied although nothing was found

    CheckWord("cat", 1);
    CheckWord("cot", 0);  // a nested call adds to the list
    EXPECT_EQ(reference::Words(WordMatches), (Words{"CAT", "COT"}));

    debug.clear();
    CheckWord("c*t", 1);
    CheckWord("c*t", 0);
    ASSERT_EQ(debug.size(), 1u);  // only the top-level call reports its time
    EXPECT_TRUE(std::regex_match(debug[0], std::regex("Check took [0-9]+ millisecs"))) << debug[0];
}

// Any number of "*" is looked up as defined; only the size of the list is bounded.
TEST_F(WordLookup, FiveAndMoreStarsFindWhatTheyDefine) {
    // (the reference scans the whole bank per expansion: these have few)
    const char* patterns[] = {"ch*a*l*c*o*graphist", "abcdefghijklmnop*****", "a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r",
                              "abc*def*ghi*jkl*mno*pqr", "c*h*e*m*o*a*t*tractant"};
    for (const char* pattern : patterns) ExpectSameAsReference(pattern);
    // the only fitting word has 2 letters more than the 16 given: the five "*" share them in 15 ways
    Words found = Find("abcdefghijklmnop*****");
    EXPECT_EQ(found, Words(15, "ABCDEFGHIJKLMNOPQR"));
    EXPECT_FALSE(WordMatchesCut);
    EXPECT_EQ(Find("c*a*r*t**").front(), "CART");  // all five empty is the first expansion
    EXPECT_EQ(Find("ch*a*l*c*o*graphist"), Words{"CHALCOGRAPHIST"});
}

TEST_F(WordLookup, AnyPatternReturns) {
    std::string binary;
    for (int c = 0; c < 256; ++c) binary.push_back(char(c));
    EXPECT_TRUE(Find(binary).empty());
    EXPECT_TRUE(Find(std::string(100000, 'a')).empty());
    EXPECT_TRUE(Find(std::string(100000, '?') + "****").empty());
    EXPECT_TRUE(Find("****" + std::string(100000, 'a')).empty());
    EXPECT_EQ(Find(std::string(17, '?') + "*"), Words{"ABCDEFGHIJKLMNOPQR"});
    // 15 fixed places: the four "*" share 0 to 3 letters, in 20 ways for 18
    Words found = Find("****" + std::string(15, '?'));
    EXPECT_EQ(found.size(), 21u);
    EXPECT_EQ(found.front(), "CHEMOATTRACTANT");
    EXPECT_EQ(std::count(found.begin(), found.end(), "ABCDEFGHIJKLMNOPQR"), 20);
    ExpectSameAsReference(std::string("\0\0\0", 3));  // three places for anything
    ExpectSameAsReference(std::string("c\0t", 3));
    ExpectSameAsReference("c\xC3\xA9t");  // each byte takes one place
}

// Banks built from other lists can hold gaps, the "?" code 27, records full
// to the last letter, empty records between words, and (from a damaged
// stream) any bits at all. Both versions must read them alike.
TEST_F(WordLookup, FastAndReferenceAgreeOnOddRecords) {
    PackWordList("don't\nc?t\na-b-c\nx\n?????\nabcdefghijklmnopqr\ncat\ncart\n");
    PutRecord(12, 0, 0, 0);  // an empty record among words
    PutRecord(13, PackWordChunk("CAT", 0), 0, 0);
    std::mt19937 random(6);
    for (size_t k = 20; k < 3000; ++k) PutRecord(k, random(), random() % 3 ? 0 : random(), random() % 5 ? 0 : random());
    for (size_t k = kWordScanRecords - 7; k <= kWordScanRecords; ++k) PutRecord(k, random(), random(), random());

    const char* patterns[] = {"", "?", "*", "**", "?*?", "c?t", "c*", "*t", "[", "a?b?c", "a*b*c", "???",
                              "don?t", "d*", "*a*", "????????????", "\\*", "_", "cat", "a**"};
    for (const char* pattern : patterns) ExpectSameAsReference(pattern);
}

class WordLookupFullBank : public WordTest {
protected:
    void SetUp() override {
        WordTest::SetUp();
        LoadWordBank();
    }
};

TEST_F(WordLookupFullBank, KnownWords) {
    EXPECT_EQ(Find("c?t"), (Words{"CAT", "CIT", "COT", "CUT", "CWT"}));
    Words ct = Find("c*t");
    EXPECT_EQ(ct.front(), "CT");
    EXPECT_NE(std::find(ct.begin(), ct.end(), "CHALCOGRAPHIST"), ct.end());     // 14 letters
    EXPECT_EQ(std::find(ct.begin(), ct.end(), "CHEMOATTRACTANT"), ct.end());    // 15
    EXPECT_EQ(Find("absentmindednesses"), Words{"ABSENTMINDEDNESSES"});
}

TEST_F(WordLookupFullBank, FiveAndSixStarsAgreeWithTheReference) {
    for (const char* pattern : {"u*n*d*e*r*s", "absentmindedness******"})
        ExpectSameAsReference(pattern);
}

// "****" has about 67 million finds. The list takes the first million, in
// the defined order: the expansions with the first three "*" empty and the
// last growing from 0 to 12 letters, then the third "*" one letter, and so on;
// each expansion is a plain run of "?" whose finds the reference gives cheaply.
TEST_F(WordLookupFullBank, TheListStopsAtTheLimitWithTheFirstFinds) {
    std::vector<Words> ofLength(kWordMaxLetters + 1);
    for (int length = 0; length <= kWordMaxLetters; ++length) {
        std::vector<WordType> matches;
        reference::CheckWord(std::string(size_t(length), '?'), 1, matches);
        ofLength[size_t(length)] = reference::Words(matches);
    }
    Words want;
    for (int a = 0; a <= 12 && want.size() < kWordMaxFinds; ++a)
        for (int b = 0; b <= 12 && want.size() < kWordMaxFinds; ++b)
            for (int c = 0; c <= 12 && want.size() < kWordMaxFinds; ++c)
                for (int d = 0; d <= 12 && want.size() < kWordMaxFinds; ++d)
                    if (a + b + c + d <= kWordMaxLetters) {
                        const Words& more = ofLength[size_t(a + b + c + d)];
                        want.insert(want.end(), more.begin(), more.end());
                    }
    ASSERT_GT(want.size(), kWordMaxFinds);
    want.resize(kWordMaxFinds);

    debug.clear();
    Words got = Find("****");
    EXPECT_TRUE(WordMatchesCut);
    EXPECT_TRUE(got == want) << got.size() << " finds";
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[0].find("Check cut"), std::string::npos) << debug[0];
    EXPECT_NE(debug[1].find("Check took"), std::string::npos) << debug[1];

    // A nested call adds only what fits; a top-level one starts afresh.
    CheckWord("cat", 0);
    EXPECT_EQ(WordMatches.size(), kWordMaxFinds);
    EXPECT_TRUE(WordMatchesCut);
    EXPECT_EQ(Find("cat"), Words{"CAT"});
    EXPECT_FALSE(WordMatchesCut);
}

TEST_F(WordLookupFullBank, FastAndReferenceAgree) {
    std::vector<std::string> patterns = {
        "cat", "c?t", "c*t", "*ing", "s*s*s", "absentmindednesses", "", "?", "??", "*", "**",
        "q*u", "re*ing", "un*able", "*z", "x*", "?*?*?", "*a*e*i", "????????????????", "a*b*c",
        "CAT", "c-t", "z?z", std::string(18, '?'), "s*s*s*s*s"};
    // Random patterns: letters the list is full of, wildcards, odd characters.
    const std::string alphabet = "eeesssaaiirrnnttoolcdumpg?????*-Z";
    std::mt19937 random(262);
    while (patterns.size() < 130) {
        std::string pattern;
        size_t length = random() % 9;
        for (size_t i = 0; i < length; ++i) pattern.push_back(alphabet[random() % alphabet.size()]);
        if (std::count(pattern.begin(), pattern.end(), '*') <= 2) patterns.push_back(pattern);
    }
    for (const std::string& pattern : patterns) ExpectSameAsReference(pattern);
}

size_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// However many "*", the lookup keeps within a few tens of megabytes: the
// expansions are taken a batch at a time and the list stops at its limit.
TEST_F(WordLookupFullBank, ManyStarsStayWithinBoundedMemory) {
    // A child re-run from the start: memory that earlier tests in the same
    // program left mapped would otherwise count as headroom.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = AddressSpaceBytes() + (192u << 20);
            setrlimit(RLIMIT_AS, &limit);
            bool all = true;
            for (const char* pattern : {"****", "*****", "******************", "*?*?*?*?*?*"}) {
                CheckWord(pattern, 1);
                all = all && WordMatches.size() == kWordMaxFinds && WordMatchesCut;
            }
            std::exit(all ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Where even the bounded list does not fit, the lookup gives an empty list
// and says why instead of ending the program.
TEST_F(WordLookupFullBank, FindsThatDoNotFitInMemoryGiveAnEmptyList) {
    // A child re-run from the start: memory that earlier tests in the same
    // program left mapped would otherwise count as headroom.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = AddressSpaceBytes() + (24u << 20);
            setrlimit(RLIMIT_AS, &limit);
            CheckWord("cat", 1);
            CheckWord("****", 1);
            bool said = !debug.empty() && debug.back().find("not enough memory") != std::string::npos;
            std::exit(WordMatches.empty() && said ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wf
