/*
 * Measures how the energy of a response is spread over frequency, for tests that compare cabinets.
 * A transform gives bin magnitudes, their squares are summed over a band, and two such sums form a
 * ratio in dB.
 */
#include "support/CabinetSpectra.h"

#include "dsp/fft/OouraFFTProcessor.h"

#include <algorithm>
#include <cmath>

namespace CabinetSpectra
{
std::vector<double> magnitudes(const std::vector<float>& x, int n)
{
    // The n/2 + 1 bins come as real and imaginary pairs, hence n + 2 values: 8192 points give 4097
    // bins and 8194 doubles.
    std::vector<double> in(static_cast<size_t>(n), 0.0), out(static_cast<size_t>(n) + 2, 0.0);
    std::copy(x.begin(), x.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(x.size())), in.begin());
    Pyrix::OouraFFTProcessor fft(static_cast<size_t>(n));
    fft.forward(in.data(), out.data());
    std::vector<double> m(static_cast<size_t>(n / 2 + 1));
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = std::hypot(out[2 * k], out[2 * k + 1]);
    return m;
}

double bandEnergy(const std::vector<float>& x, double lowHz, double highHz)
{
    constexpr int n = 8192;
    const auto m = magnitudes(x, n);
    double e = 0.0;
    for (size_t k = 0; k < m.size(); ++k)
    {
        // Bins lie about 5.38 Hz apart. The upper limit is excluded, so adjoining bands do not
        // count a bin twice.
        const double f = static_cast<double>(k) * 44100.0 / n;
        if (f >= lowHz && f < highHz)
            e += m[k] * m[k];
    }
    return e;
}

double bandRatioDb(const std::vector<float>& x, double lowBandLow, double lowBandHigh, double highBandLow,
                   double highBandHigh)
{
    return 10.0 * std::log10(bandEnergy(x, highBandLow, highBandHigh) / bandEnergy(x, lowBandLow, lowBandHigh));
}
} // namespace CabinetSpectra
