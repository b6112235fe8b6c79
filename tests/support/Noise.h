#pragma once

// Deterministic white noise: n samples evenly spread in [-level, level], the
// same for the same seed on every run.

#include <random>
#include <vector>

namespace PyrixTest
{
inline std::vector<float> noise(int n, float level, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-level, level);
    std::vector<float> samples(static_cast<size_t>(n));
    for (auto& s : samples)
        s = distribution(generator);
    return samples;
}
}
