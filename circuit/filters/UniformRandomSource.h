#pragma once

#include <cstdint>

namespace PyrixLib
{
// A small deterministic uniform source over [-1, 1] (SplitMix64). The root
// finder draws its restart points from one, so that results do not depend on
// the C library's generator, on other code that uses it, or on the thread.
class UniformRandomSource
{
public:
    explicit constexpr UniformRandomSource(uint64_t seed = 0x9E3779B97F4A7C15ull) noexcept : stateValue(seed) {}

    uint64_t nextBits() noexcept
    {
        stateValue += 0x9E3779B97F4A7C15ull;
        uint64_t z = stateValue;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform over [-1, 1], both ends included (53 bits of resolution).
    double next() noexcept
    {
        const uint64_t bits = nextBits() >> 11;                              // 0 .. 2^53 - 1
        return 2.0 * (static_cast<double>(bits) / 9007199254740991.0) - 1.0; // / (2^53 - 1)
    }

private:
    uint64_t stateValue;
};
} // namespace PyrixLib
