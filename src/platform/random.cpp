/*
 * Turns one 64-bit seed into a repeatable stream: setSeed fills the four state words, nextU64
 * steps them, and both range overloads draw from nextU64, so the order of calls decides each
 * result.
 */
#include "platform/random.h"

#include <cmath>

namespace sm {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void Random::setSeed(uint64_t seed) {
    // splitmix advances the local seed, so the four words differ; nextU64 would return zero
    // forever if all of them were zero.
    for (auto& s : m_state) s = splitmix(seed);
}

uint64_t Random::nextU64() {
    // xoshiro256**: fast, and the same sequence on every platform.
    const uint64_t result = rotl(m_state[1] * 5, 7) * 9;
    const uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widening first keeps a range from INT_MIN to INT_MAX from overflowing.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 6 the limit is 2^64 - 4, a multiple of 6, so just the top four draws are
    // thrown away.
    uint64_t r;
    do {
        r = nextU64();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    // 24 bits over [0, 2^24] inclusive, so both ends can come up.
    const uint64_t r = nextU64() % ((1u << 24) + 1);
    const float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

} // namespace sm
