#pragma once

#include <cmath>

#include "circuit/filters/PolynomialRoots.h"
#include "circuit/filters/TBaseFilter.h"

namespace PyrixLib
{
// Second-order section
// y = b0 x + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
template <class T>
class TBiquadraticFilter : public TBaseFilter<T>
{
public:
    TBiquadraticFilter() : TBaseFilter<T>(2, -1) {}

    // Peak-gain estimate from the analog zeros and poles, paired in the order
    // the root finder returns them. Works in local buffers: it runs when a
    // factorised filter rebuilds its cascade on the audio thread.
    double getMaximumGain() const override
    {
        const double* b = this->analogNumerator.get();
        const double* a = this->analogDenominator.get();
        if (b[2] == 0.0 && b[1] == 0.0)
            return b[0] / a[0];

        const bool quadraticNumerator = b[2] != 0.0;
        double zeros[4] = {};
        double poles[4] = {};
        double numerator[3] = {b[0], b[1], b[2]};
        double denominator[3] = {a[0], a[1], a[2]};
        findPolynomialRoots(numerator, zeros, quadraticNumerator ? 2 : 1);
        findPolynomialRoots(denominator, poles, 2);
        auto magnitude = [](const double* root) { return std::sqrt(root[0] * root[0] + root[1] * root[1]); };
        auto atLeastOne = [](double v) { return (1.0 < v) ? v : 1.0; };

        const double f1 = atLeastOne(magnitude(zeros) / magnitude(poles));
        const double f2 = quadraticNumerator ? atLeastOne(magnitude(zeros + 2) / magnitude(poles + 2)) : 1.0;
        return quadraticNumerator ? f1 * f2 * b[2] : f1 * f2;
    }

    double getMagnitudeResponse(double omega, bool inDecibels) const override
    {
        const double a0 = this->digitalDenominator[0];
        const double b0 = this->digitalNumerator[0] / a0;
        const double b1 = this->digitalNumerator[1] / a0;
        const double b2 = this->digitalNumerator[2] / a0;
        const double a1 = this->digitalDenominator[1] / a0;
        const double a2 = this->digitalDenominator[2] / a0;
        const double s = std::sin(omega * 0.5);
        const double h = 4.0 * s * s;
        const double n = (b0 * b2 * h - ((b0 + b2) * b1 + 4.0 * b0 * b2)) * h + (b1 + b0 + b2) * (b1 + b0 + b2);
        const double d = (a2 * h - ((a2 + 1.0) * a1 + 4.0 * a2)) * h + (a1 + 1.0 + a2) * (a1 + 1.0 + a2);
        const double level = 10.0 * std::log10(n) - 10.0 * std::log10(d);
        return inDecibels ? level : std::pow(10.0, 0.05 * level);
    }

    [[gnu::always_inline]] T processSample(T x) override
    {
        T* xh = this->inputHistory.get();
        T* yh = this->outputHistory.get();
        const T* b = this->digitalNumerator.get();
        const T* a = this->digitalDenominator.get();
        const T y = (((b[1] * xh[1] + b[0] * x) + b[2] * xh[2]) - a[1] * yh[1]) - a[2] * yh[2];
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }

    // processSample over the block, same arithmetic in the same order, with
    // the coefficients and histories in locals for the whole block. in may be
    // out.
    void processBlock(const T* in, T* out, int n) override
    {
        const T* b = this->digitalNumerator.get();
        const T* a = this->digitalDenominator.get();
        const T b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[1], a2 = a[2];
        this->runKeepingTwoPastSamples(in, out, n, [=](T x, T x1, T x2, T y1, T y2) {
            return (((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1) - a2 * y2;
        });
    }
};
} // namespace PyrixLib
