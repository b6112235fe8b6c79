#include "dsp/BilinearTransform.h"

namespace Pyrix
{

void bilinearTransform(float sampleRate, const double* A, const double* B, double* digitalDenominator,
                       double* digitalNumerator, int order)
{
    if (order < 1 || order > maxBilinearTransformOrder)
        return;

    // k = 2 fs, formed in single precision like the rate itself.
    const double k = static_cast<double>(sampleRate + sampleRate);

    // Effective order: the highest power whose coefficient is not 0 in A or
    // in B (a NaN counts as not 0).
    int m = order;
    while (m > 0 && A[m] == 0.0 && B[m] == 0.0)
        --m;

    // P(z) = sum A[i] (k(z - 1))^i (z + 1)^(j - i), Q(z) likewise from B,
    // C(z) = (k(z - 1))^j, built up one power at a time in ascending powers
    // of z.
    double P[maxBilinearTransformOrder + 1] = {};
    double Q[maxBilinearTransformOrder + 1] = {};
    double C[maxBilinearTransformOrder + 1] = {};
    P[0] = A[0];
    Q[0] = B[0];
    C[0] = 1.0;

    for (int j = 1; j <= m; ++j)
    {
        C[j] = k * C[j - 1];
        P[j] = C[j] * A[j] + P[j - 1];
        Q[j] = C[j] * B[j] + Q[j - 1];

        // Downwards, so that entry i - 1 still holds its previous value.
        for (int i = j - 1; i >= 1; --i)
        {
            C[i] = (C[i - 1] - C[i]) * k;
            P[i] = P[i - 1] + P[i] + C[i] * A[j];
            Q[i] = Q[i - 1] + Q[i] + C[i] * B[j];
        }

        C[0] = -k * C[0];
        P[0] = P[0] + C[0] * A[j];
        Q[0] = Q[0] + C[0] * B[j];
    }

    // Ascending powers of z to ascending powers of z^-1.
    for (int lo = 0, hi = m; lo < hi; ++lo, --hi)
    {
        double t = P[lo];
        P[lo] = P[hi];
        P[hi] = t;
        t = Q[lo];
        Q[lo] = Q[hi];
        Q[hi] = t;
    }

    const double g = 1.0 / P[0];
    for (int i = 0; i <= m; ++i)
    {
        Q[i] *= g;
        P[i] *= g;
    }

    for (int i = 0; i <= order; ++i)
    {
        digitalDenominator[i] = i <= m ? P[i] : 0.0;
        digitalNumerator[i] = i <= m ? Q[i] : 0.0;
    }
}

} // namespace Pyrix
