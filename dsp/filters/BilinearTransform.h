#pragma once

// Bilinear transform of an analog transfer function of order 1 to 4.

namespace Pyrix
{

// Highest order bilinearTransform takes.
constexpr int maxBilinearTransformOrder = 4;

// Turns H(s) = B(s) / A(s) into H(z) by s = k (z - 1) / (z + 1) with k = 2 fs
// (no frequency pre-warping).
//
// analogDenominator (A) and analogNumerator (B) hold order + 1 coefficients
// in ascending powers of s. The digital arrays receive order + 1
// coefficients in ascending powers of z^-1, scaled so that the digital
// denominator starts with 1. Trailing powers that are 0 in both A and B
// lower the effective order; the digital entries above it are 0. The DC
// gain stays B[0] / A[0]; the gain at the Nyquist frequency becomes
// B[m] / A[m] with m the effective order.
//
// Orders outside 1..4 write nothing. A pair that is 0 everywhere gives the
// filter that outputs silence. Callers pass a transfer function whose
// expanded denominator does not start with 0. The core library's transform
// (shared with the circuit library); allocates nothing.
void bilinearTransform(float sampleRate, const double* analogDenominator, const double* analogNumerator,
                       double* digitalDenominator, double* digitalNumerator, int order);

} // namespace Pyrix
