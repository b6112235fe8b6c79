#pragma once

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
// Largest order the bilinear transform accepts.
inline constexpr int kMaximumBilinearTransformOrder = 16;

namespace detail
{
// The bilinear transform s = k (1 - z^-1) / (1 + z^-1), k = 2 fs, without
// prewarping, worked in local arrays of Size entries (Size >= order + 1).
// Inputs are read completely before any output is written, so the outputs
// may alias the inputs.
template <int Size>
inline void bilinearTransformInto(float sampleRate, const double* analogDen, const double* analogNum,
                                  double* digitalDen, double* digitalNum, int order)
{
    // 2 fs is formed in single precision, then widened.
    const float doubledRate = 2.0f * sampleRate;
    const double k = static_cast<double>(doubledRate);

    // Effective degree: the highest index at which either polynomial has a
    // non-zero coefficient (a NaN counts as non-zero). The search never goes
    // below index 0, so a pair that is zero everywhere stays in bounds.
    int degree = order;
    while (degree > 0 && analogDen[degree] == 0.0)
    {
        if (analogNum[degree] != 0.0)
            break;
        --degree;
    }

    double work[Size] = {};
    double den[Size] = {};
    double num[Size] = {};

    if (degree == 0 && analogDen[0] == 0.0 && analogNum[0] == 0.0)
    {
        // Zero everywhere: no transfer function at all. Give the filter that
        // outputs silence rather than 0/0 coefficients.
        for (int i = 0; i <= order; ++i)
        {
            digitalDen[i] = 0.0;
            digitalNum[i] = 0.0;
        }
        digitalDen[0] = 1.0;
        return;
    }

    // D(z) = sum den[i] k^i (z - 1)^i (z + 1)^(K - i), likewise the numerator,
    // expanded in positive powers of z with one shared work polynomial.
    work[0] = 1.0;
    den[0] = analogDen[0];
    num[0] = analogNum[0];
    for (int i = 1; i <= degree; ++i)
    {
        const double di = analogDen[i];
        const double ni = analogNum[i];
        work[i] = k * work[i - 1];
        den[i] = den[i - 1] + di * work[i];
        num[i] = num[i - 1] + ni * work[i];
        for (int j = i - 1; j >= 1; --j)
        {
            work[j] = (work[j - 1] - work[j]) * k;
            den[j] = (den[j - 1] + den[j]) + di * work[j];
            num[j] = (num[j - 1] + num[j]) + ni * work[j];
        }
        work[0] = work[0] * (-k);
        den[0] = den[0] + di * work[0];
        num[0] = num[0] + ni * work[0];
    }

    // Reverse into powers of z^-1.
    for (int lo = 0, hi = degree; lo < hi; ++lo, --hi)
    {
        double t = den[lo];
        den[lo] = den[hi];
        den[hi] = t;
        t = num[lo];
        num[lo] = num[hi];
        num[hi] = t;
    }

    // Normalise by the analog denominator at s = k.
    const double g = 1.0 / den[0];
    scaleVector(g, num, degree + 1);
    scaleVector(g, den, degree + 1);

    // Entries above the effective degree stay 0: a transfer function whose
    // top coefficients vanish becomes a filter of the lower order.
    for (int i = 0; i <= order; ++i)
    {
        digitalNum[i] = num[i];
        digitalDen[i] = den[i];
    }
}
} // namespace detail

// Fixed-order form used by the fixed-order filters: same result as
// applyBilinearTransform with that order.
template <int N>
inline void applyBilinearTransformOfOrder(float sampleRate, const double* analogDen, const double* analogNum,
                                          double* digitalDen, double* digitalNum)
{
    static_assert(N >= 0 && N <= kMaximumBilinearTransformOrder, "order out of range");
    detail::bilinearTransformInto<N + 1>(sampleRate, analogDen, analogNum, digitalDen, digitalNum, N);
}

// Turns an analog transfer function (ascending powers of s, denominator
// first) into a normalised digital one (ascending powers of z^-1), writing
// order + 1 values to each output. Orders outside 0..16 write nothing.
void applyBilinearTransform(float sampleRate, const double* analogDen, const double* analogNum,
                            double* digitalDen, double* digitalNum, int order);
} // namespace PyrixLib
