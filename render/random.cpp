// The random generator behind RandomInt/RandomFloat: a 32-bit xorshift with a
// seed that can be fixed, so a screen can replay the same scatter each frame.
#include <cstdint>
#include <utility>

#include "render/services.h"

namespace wf {

namespace {
uint32_t g_randomState = 0x9e3779b9u;

uint32_t NextRandom() {
    uint32_t x = g_randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return g_randomState = x;
}
}  // namespace

void SeedRandom(uint32_t seed) {
    // Zero is the one state xorshift never leaves.
    g_randomState = seed ? seed : 0x9e3779b9u;
    for (int i = 0; i < 4; ++i) NextRandom();
}

int RandomInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Up to 2^32 values, counted in 64 bits so the whole int range cannot overflow.
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    if (span > UINT32_MAX) return int(int64_t(lo) + int64_t(NextRandom()));
    // Multiply-shift maps 32 random bits onto the span; the few products
    // whose low half falls below 2^32 mod span are drawn again, or a span
    // that does not divide 2^32 would favour its lower values (up to twice
    // as likely for spans just over 2^31).
    const uint32_t s = uint32_t(span);
    const uint32_t threshold = uint32_t(0u - s) % s;
    uint64_t product = uint64_t(NextRandom()) * s;
    while (uint32_t(product) < threshold) product = uint64_t(NextRandom()) * s;
    return int(int64_t(lo) + int64_t(product >> 32));
}

float RandomFloat(float lo, float hi) {
    float t = float(NextRandom() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * t;
}

}  // namespace wf
