#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace PluginTest
{
// The level of the difference between two renders over their first
// `seconds`, in dB of the reference's level there (-400 when they are equal).
inline double differenceDb(const std::vector<float>& actual, const std::vector<float>& reference, double seconds,
                           double rate)
{
    const auto n = std::min({actual.size(), reference.size(), static_cast<std::size_t>(seconds * rate)});
    double difference = 0.0, level = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double d = static_cast<double>(actual[i]) - reference[i];
        difference += d * d;
        level += static_cast<double>(reference[i]) * reference[i];
    }
    if (difference == 0.0)
        return -400.0;
    return 10.0 * std::log10(difference / std::max(level, 1e-30));
}
}
