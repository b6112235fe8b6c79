#pragma once

// The bilinear transform shared by the DSP building blocks' and the circuit
// library's IIR filters.

namespace Pyrix
{

// Turns H(s) = B(s) / A(s) into H(z) by s = k (1 - z^-1) / (1 + z^-1) with
// k = 2 fs (no frequency pre-warping), worked in local arrays of Size entries
// (Size >= order + 1); allocates nothing.
//
// analogDen (A) and analogNum (B) hold order + 1 coefficients in ascending
// powers of s. The digital arrays receive order + 1 coefficients in ascending
// powers of z^-1, scaled so that the digital denominator starts with 1.
// Trailing powers that are 0 in both A and B lower the effective order; the
// digital entries above it are 0. A pair that is 0 everywhere gives the
// filter that outputs silence. Inputs are read completely before any output
// is written, so the outputs may alias the inputs.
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
        // Downwards, so that entry j - 1 still holds its previous value.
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
    for (int i = 0; i <= degree; ++i)
    {
        num[i] = g * num[i];
        den[i] = g * den[i];
    }

    // Entries above the effective degree stay 0.
    for (int i = 0; i <= order; ++i)
    {
        digitalNum[i] = num[i];
        digitalDen[i] = den[i];
    }
}

} // namespace Pyrix
