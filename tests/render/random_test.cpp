// The random generator: inclusive bounds in either order, every value of a
// small range reachable, and a fixed seed replaying its sequence.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "render/services.h"

using namespace wf;

TEST(Random, BoundsAreInclusiveInEitherOrder) {
    SeedRandom(12345);
    struct Case {
        int lo, hi, min, max;
    } cases[] = {{5, 5, 5, 5}, {7, 3, 3, 7}, {3, 7, 3, 7}, {-2, 2, -2, 2}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = RandomInt(c.lo, c.hi);
            ASSERT_GE(v, c.min) << c.lo << ".." << c.hi;
            ASSERT_LE(v, c.max) << c.lo << ".." << c.hi;
            seen.insert(v);
        }
        EXPECT_EQ(int(seen.size()), c.max - c.min + 1) << c.lo << ".." << c.hi;
    }
    // The whole int range does not overflow.
    for (int i = 0; i < 100; ++i) RandomInt(INT_MIN, INT_MAX);
    for (int i = 0; i < 1000; ++i) {
        float f = RandomFloat(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.5f);
    }
}

// Wide ranges that do not divide 2^32: a plain remainder of 32 random bits
// makes their lower values up to twice as likely as the rest.
TEST(Random, WideRangesAreUniform) {
    SeedRandom(2024);
    const struct {
        int lo, hi;
        int64_t below;  // values under this should come up a third of the time
    } cases[] = {
        {INT_MIN, int(int64_t(INT_MIN) + 3 * (int64_t(1) << 30) - 1), int64_t(INT_MIN) + (int64_t(1) << 30)},
        {0, 3 * (1 << 29) - 1, 1 << 29},
        {3 * (1 << 29) - 1, 0, 1 << 29},
    };
    for (const auto& c : cases) {
        const int draws = 30000;
        int under = 0;
        for (int i = 0; i < draws; ++i) under += RandomInt(c.lo, c.hi) < c.below;
        // A third, give or take seven standard deviations (0.0027 each).
        EXPECT_NEAR(double(under) / draws, 1.0 / 3.0, 0.02) << c.lo << ".." << c.hi;
    }
    int64_t sum = 0;
    for (int i = 0; i < 30000; ++i) sum += RandomInt(INT_MIN, INT_MAX);
    EXPECT_NEAR(double(sum) / 30000 / 2147483648.0, 0.0, 0.03);  // centred on zero
}

TEST(Random, AFixedSeedReplaysTheSameSequence) {
    // The pause menu reseeds every frame to scatter its titles the same way.
    int first[50], second[50];
    SeedRandom(37171650);
    for (int& v : first) v = RandomInt(1, 360);
    SeedRandom(37171650);
    for (int& v : second) v = RandomInt(1, 360);
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(second)));
    SeedRandom(0);  // the one seed xorshift cannot use still gives numbers
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) seen.insert(RandomInt(1, 1000));
    EXPECT_GT(seen.size(), 50u);
}
