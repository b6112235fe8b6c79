#pragma once

#include <cmath>

#include "circuit/filters/TBilinearFilter.h"

namespace PyrixLib
{
// First-order section y = b0 x + b1 x[n-1] - a1 y[n-1]. It keeps two past
// samples although its recursion reads one, so that state can be handed
// between it and a second-order section.
template <class T>
class TBilinearFilterExtended : public TBilinearFilter<T>
{
public:
    TBilinearFilterExtended() : TBilinearFilter<T>(1, 2) {}

    // The analog ratio num[k] / den[k] (k = 0, 1) of largest magnitude, with
    // its sign: the larger of the DC and high-frequency gains.
    double getMaximumGain() const override
    {
        double best = 0.0;
        for (int k = 0; k <= this->order; ++k)
        {
            const double r =
                static_cast<double>(this->analogNumerator[k]) / static_cast<double>(this->analogDenominator[k]);
            if (std::fabs(r) > std::fabs(best))
                best = r;
        }
        return best;
    }

    double getMagnitudeResponse(double omega, bool inDecibels) const override
    {
        const double a0 = this->digitalDenominator[0];
        const double b0 = this->digitalNumerator[0] / a0;
        const double b1 = this->digitalNumerator[1] / a0;
        const double a1 = this->digitalDenominator[1] / a0;
        const double c = std::cos(omega);
        const double h2 = (b1 * b1 + b0 * b0 + 2.0 * b0 * b1 * c) / (2.0 * a1 * c + a1 * a1 + 1.0);
        const double g = std::copysign(std::sqrt(std::fabs(h2)), h2);
        return inDecibels ? 20.0 * std::log10(g) : g;
    }

    [[gnu::always_inline]] T processSample(T x) override
    {
        T* xh = this->inputHistory.get();
        T* yh = this->outputHistory.get();
        const T y =
            (this->digitalNumerator[1] * xh[1] + this->digitalNumerator[0] * x) - this->digitalDenominator[1] * yh[1];
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }

    // processSample over the block, same arithmetic in the same order, with
    // the coefficients and both kept past samples in locals for the whole
    // block. in may be out.
    void processBlock(const T* in, T* out, int n) override
    {
        const T b0 = this->digitalNumerator[0], b1 = this->digitalNumerator[1];
        const T a1 = this->digitalDenominator[1];
        this->runKeepingTwoPastSamples(in, out, n, [=](T x, T x1, T, T y1, T) { return (b1 * x1 + b0 * x) - a1 * y1; });
    }
};
} // namespace PyrixLib
