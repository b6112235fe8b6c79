#pragma once

// Deterministic white noise: n samples evenly spread in [-level, level], the
// same for the same seed on every run, in the sample type of the level.

#include <cstddef>
#include <random>
#include <vector>

namespace PyrixTest
{
template <typename T>
std::vector<T> noise(std::size_t n, T level, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<T> distribution(-level, level);
    std::vector<T> samples(n);
    for (auto& s : samples)
        s = distribution(generator);
    return samples;
}
}
