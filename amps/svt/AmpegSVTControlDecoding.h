#pragma once

#include <cmath>

namespace PyrixLib
{
// Decoding of the bass amp's switch and selector values.

// A two-position switch is on at 0.5 or more; below, or not a number, off.
inline bool isSwitchOn(float value)
{
    return value >= 0.5f;
}

// Position of a choice of n positions: value * n formed in single precision
// and truncated toward zero, a result of n lowered to n - 1. A value that is
// not a number gives 0, and huge magnitudes are held far outside every
// position's range instead of overflowing the integer conversion.
inline int choicePosition(float value, int n)
{
    const float scaled = value * static_cast<float>(n);
    if (!(scaled == scaled))
        return 0;
    const float limited = std::fmax(-1.0e6f, std::fmin(scaled, 1.0e6f));
    int p = static_cast<int>(limited);
    if (p == n)
        p = n - 1;
    return p;
}
} // namespace PyrixLib
