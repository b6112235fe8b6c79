#pragma once

#include "circuit/filters/CircuitArithmetic.h"
#include "core/BilinearTransform.h"

namespace PyrixLib
{
// Largest order the bilinear transform accepts.
inline constexpr int kMaximumBilinearTransformOrder = 16;

// The bilinear transform s = k (1 - z^-1) / (1 + z^-1), k = 2 fs, without
// prewarping, is the core library's (shared with the DSP building blocks);
// the outputs may alias the inputs.

// Fixed-order form used by the fixed-order filters: same result as
// applyBilinearTransform with that order.
template <int N>
inline void applyBilinearTransformOfOrder(float sampleRate, const double* analogDen, const double* analogNum,
                                          double* digitalDen, double* digitalNum)
{
    static_assert(N >= 0 && N <= kMaximumBilinearTransformOrder, "order out of range");
    Pyrix::bilinearTransformInto<N + 1>(sampleRate, analogDen, analogNum, digitalDen, digitalNum, N);
}

// Turns an analog transfer function (ascending powers of s, denominator
// first) into a normalised digital one (ascending powers of z^-1), writing
// order + 1 values to each output. Orders outside 0..16 write nothing.
void applyBilinearTransform(float sampleRate, const double* analogDen, const double* analogNum, double* digitalDen,
                            double* digitalNum, int order);
} // namespace PyrixLib
