#pragma once

// The largest magnitude of a signal, from sample `from` on.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace PyrixTest
{
inline float peak(const std::vector<float>& x, std::size_t from = 0)
{
    float p = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}
}
