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

// value * n formed in single precision and truncated toward zero. A value
// that is not a number gives 0, and huge magnitudes are held far outside
// every position's range instead of overflowing the integer conversion.
inline int truncatedPosition(float value, int n)
{
    const float scaled = value * static_cast<float>(n);
    if (!(scaled == scaled))
        return 0;
    return static_cast<int>(std::fmax(-1.0e6f, std::fmin(scaled, 1.0e6f)));
}

// Position of a choice of n positions: the truncated position, a result of n
// or more lowered by one (for values from 0 to 1 only 1.0 is lowered).
inline int choicePosition(float value, int n)
{
    const int p = truncatedPosition(value, n);
    return p >= n ? p - 1 : p;
}
} // namespace PyrixLib
