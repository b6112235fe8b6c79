#pragma once

// Crossfade curves and the buffer crossfade of the crossfading processors.
//
// The weight w of the incoming signal is a curve of the fade progress
// x in [0, 1]:
//   0 (and any type outside 1-7): x
//   1: x / (9 - 8x)              2: 9x / (8x + 1)
//   3: S-curve, skew 9           4: inverse S-curve, skew 9
//   5: pivot through (0.5, 0.1)  6: inverse pivot through (0.1, 0.5)
//   7: nine steps, (min(floor(9x), 8) + 0.5) / 9

#include <cmath>
#include <cstdint>

namespace Pyrix
{

template <typename T>
T crossfadeCurve(T x, int curveType)
{
    const T one = static_cast<T>(1);
    const T half = static_cast<T>(0.5);
    const T nine = static_cast<T>(9);
    const T eight = static_cast<T>(8);
    switch (curveType)
    {
        case 1:
            return x / (nine - eight * x);
        case 2:
            return nine * x / (eight * x + one);
        case 3:
            if (x < half)
            {
                const T d = x + x;
                return half * d / (nine - eight * d);
            }
            else
            {
                const T d = x + x - one;
                return half * (one + nine * d / (eight * d + one));
            }
        case 4:
            if (x < half)
            {
                const T d = x + x;
                return half * nine * d / (eight * d + one);
            }
            else
            {
                const T d = x + x - one;
                return half * (one + d / (nine - eight * d));
            }
        case 5:
            if (x <= half)
                return x / half * static_cast<T>(0.1);
            return static_cast<T>(1.8) * (x - half) + static_cast<T>(0.1);
        case 6:
            if (x <= static_cast<T>(0.1))
                return x * half / static_cast<T>(0.1);
            return (half * x + static_cast<T>(0.4)) / static_cast<T>(0.9);
        case 7:
        {
            T steps = std::floor(nine * x);
            if (steps > eight)
                steps = eight;
            return (steps + half) / nine;
        }
        default:
            return x;
    }
}

// For each of the n samples: x = min(1, position); w = curve(x);
// dst = w src + (1 - w) dst; position = x + step. The caller keeps the
// position between blocks.
template <typename T>
void crossfadeBuffers(T* dst, const T* src, int n, T step, int curveType, T position)
{
    for (int i = 0; i < n; ++i)
    {
        const T x = position < static_cast<T>(1) ? position : static_cast<T>(1);
        const T w = crossfadeCurve(x, curveType);
        dst[i] = w * src[i] + (static_cast<T>(1) - w) * dst[i];
        position = x + step;
    }
}

// The same fade with the progress of each sample taken from its index in the
// fade, x = min(1, (startIndex + i) x step), so that a fade gives identical
// output however its blocks are split.
template <typename T>
void crossfadeBuffersAt(T* dst, const T* src, int n, T step, int curveType, std::int64_t startIndex)
{
    for (int i = 0; i < n; ++i)
    {
        T x = static_cast<T>(startIndex + i) * step;
        if (!(x < static_cast<T>(1)))
            x = static_cast<T>(1);
        const T w = crossfadeCurve(x, curveType);
        dst[i] = w * src[i] + (static_cast<T>(1) - w) * dst[i];
    }
}

} // namespace Pyrix
