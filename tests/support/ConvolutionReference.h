#pragma once

// What the convolver tests and benchmarks measure against: random signals
// and decaying responses, the direct (textbook) convolution in double
// precision, and the error measures between the two.

#include "tests/support/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace PyrixTest
{
// White noise in [-1, 1], the same for the same seed.
inline std::vector<float> randomSignal(size_t n, unsigned seed)
{
    return noise(static_cast<int>(n), 1.0f, seed);
}

// A noisy, exponentially decaying response that ends well above any trim threshold.
inline std::vector<float> randomResponse(size_t n, unsigned seed)
{
    auto h = randomSignal(n, seed);
    for (size_t i = 0; i < n; ++i)
        h[i] *= static_cast<float>(std::exp(-3.0 * static_cast<double>(i) / static_cast<double>(n)));
    return h;
}

// The first x.size() samples of x convolved with the hLength samples at h.
inline std::vector<double> directConvolution(const std::vector<float>& x, const float* h, size_t hLength)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double acc = 0.0;
        const size_t top = std::min(i + 1, hLength);
        for (size_t k = 0; k < top; ++k)
            acc += static_cast<double>(h[k]) * static_cast<double>(x[i - k]);
        y[i] = acc;
    }
    return y;
}

inline std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    return directConvolution(x, h.data(), h.size());
}

// The largest difference between the samples got and wanted.
inline double maxError(const std::vector<float>& got, const std::vector<double>& want)
{
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - want[i]));
    return worst;
}

inline double peak(const std::vector<double>& v)
{
    double p = 0.0;
    for (double s : v)
        p = std::max(p, std::fabs(s));
    return p;
}
}
