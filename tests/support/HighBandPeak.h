#pragma once

// The peak of a signal above 6 kHz at 48 kHz: four high-pass biquads (48 dB
// per octave) in double precision. What is left of a low sine (220 Hz) after
// them is far below -60 dBFS; a cut, a click or a switch to another signal
// is not.

#include <algorithm>
#include <cmath>

namespace PyrixTest
{
class HighBandPeak
{
public:
    explicit HighBandPeak(double sampleRate, double corner = 6000.0)
    {
        const double w = 2.0 * std::acos(-1.0) * corner / sampleRate;
        const double alpha = std::sin(w) / (2.0 * 0.70710678);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 + std::cos(w)) / 2.0 / a0;
        b1 = -(1.0 + std::cos(w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    // Filters one sample, which counts for the peak when measured; returns
    // the filtered sample.
    double process(double x, bool measured)
    {
        for (auto& s : stages)
        {
            const double y = b0 * x + b1 * s[0] + b2 * s[1] - a1 * s[2] - a2 * s[3];
            s[1] = s[0];
            s[0] = x;
            s[3] = s[2];
            s[2] = y;
            x = y;
        }
        if (measured)
            peak = std::max(peak, std::fabs(x));
        return x;
    }

    double getPeak() const { return peak; }
    double getPeakDb() const { return 20.0 * std::log10(std::max(peak, 1e-12)); }

private:
    double b0, b1, b2, a1, a2;
    double stages[4][4] = {};
    double peak = 0.0;
};
}
