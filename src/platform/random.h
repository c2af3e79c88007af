// The seedable random source: uniform integers in a half-open range, reals in a closed range.
#pragma once

#include <cstdint>

namespace sm {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform real in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    // Uniform real in [0, 1].
    float value() { return range(0.0f, 1.0f); }
    uint64_t nextU64();

private:
    uint64_t m_state[4] = {};
};

} // namespace sm
