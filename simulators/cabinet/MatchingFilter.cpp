#include "simulators/cabinet/MatchingFilter.h"

#include "dsp/fft/OouraFFTProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Pyrix
{
void spectrumToMagnitudes(float* spectrum, int count)
{
    for (int k = 0; k <= count / 2; ++k)
    {
        const float re = spectrum[2 * k], im = spectrum[2 * k + 1];
        spectrum[2 * k] = std::sqrt(re * re + im * im);
        spectrum[2 * k + 1] = 0.0f;
    }
}

bool buildMinimumPhaseSpectrum(float* spectrum, const float* magnitudes, int n, float rangeDb)
{
    const int m = n + 2, h = n / 2;
    OouraFFTProcessor fft;
    if (!fft.setSize(static_cast<size_t>(n)))
    {
        std::fill(spectrum, spectrum + m, 0.0f);
        return false;
    }

    std::copy(magnitudes, magnitudes + m, spectrum);
    spectrumToMagnitudes(spectrum, n);

    float peak = 0.0f, sum = 0.0f;
    for (int i = 0; i < m; ++i)
    {
        peak = std::max(peak, spectrum[i]);
        sum += spectrum[i];
    }
    const float mean = sum / static_cast<float>(m);
    // The logarithm below needs a positive floor: a spectrum without energy
    // (or with an overflowed bin) has no minimum phase.
    if (!(peak > 0.0f) || !std::isfinite(peak) || !std::isfinite(sum))
    {
        std::fill(spectrum, spectrum + m, 0.0f);
        return false;
    }

    const float floor = std::pow(10.0f, (20.0f * std::log10(peak) - rangeDb) * 0.05f);
    for (int k = 0; k <= h; ++k)
        spectrum[2 * k] = std::max(spectrum[2 * k], floor);
    spectrum[0] = mean;
    spectrum[1] = 0.0f;

    for (int k = 0; k <= h; ++k)
    {
        const float re = spectrum[2 * k], im = spectrum[2 * k + 1];
        spectrum[2 * k] = std::log(std::sqrt(re * re + im * im));
        spectrum[2 * k + 1] = std::atan2(im, re);
    }

    // Real cepstrum; folding it (odd part doubled into the causal half)
    // gives the minimum phase as the imaginary part of its transform.
    fft.inverseInPlace(spectrum);
    spectrum[h] = 0.0f;
    for (int i = h + 1; i < n; ++i)
        spectrum[i] = -spectrum[i];
    fft.forwardInPlace(spectrum);

    float expSum = 0.0f;
    for (int k = 1; k <= h; ++k)
    {
        const float e = std::exp(spectrum[2 * k]);
        const float phi = spectrum[2 * k + 1];
        spectrum[2 * k] = std::cos(phi) * e * magnitudes[2 * k];
        spectrum[2 * k + 1] = std::sin(phi) * e * magnitudes[2 * k];
        expSum += e;
    }
    const float scale = static_cast<float>(h) / expSum;
    for (int i = 0; i < m; ++i)
        spectrum[i] *= scale;
    spectrum[0] = 0.0f;
    spectrum[1] = 0.0f;
    return true;
}

bool computeMatchingFilter(float* out, const float* reference, const float* target, int n)
{
    const auto failWithUnitImpulse = [out, n] {
        if (n > 0)
        {
            std::fill(out, out + n, 0.0f);
            out[0] = 1.0f;
        }
        return false;
    };

    OouraFFTProcessor fft;
    if (n < 4 || !fft.setSize(static_cast<size_t>(n)))
        return failWithUnitImpulse();

    const auto size = static_cast<size_t>(2 * n + 2);
    std::vector<float> q(size, 0.0f), r(size, 0.0f), ratio(size, 0.0f), spectrum(size, 0.0f);
    fft.forward(reference, q.data());
    fft.forward(target, r.data());
    spectrumToMagnitudes(q.data(), n + 1);
    spectrumToMagnitudes(r.data(), n + 1);

    bool anyEnergy = false;
    for (int k = 0; k <= n / 2; ++k)
    {
        const float qm = q[2 * k], rm = r[2 * k];
        if (rm == 0.0f)
            continue; // ratio 0, whatever the reference holds
        // A reference bin without energy cannot be matched to a target bin
        // with energy: the ratio would be unbounded.
        if (!(qm > 0.0f))
            return failWithUnitImpulse();
        ratio[2 * k] = rm / qm;
        if (!std::isfinite(ratio[2 * k]))
            return failWithUnitImpulse();
        // The direct-current bin of the filter is 0 whatever the ratio.
        anyEnergy = anyEnergy || k > 0;
    }
    if (!anyEnergy || !buildMinimumPhaseSpectrum(spectrum.data(), ratio.data(), n, 192.0f))
        return failWithUnitImpulse();

    fft.inverseInPlace(spectrum.data());
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(spectrum[static_cast<size_t>(i)]))
            return failWithUnitImpulse();
    std::copy(spectrum.begin(), spectrum.begin() + n, out);
    return true;
}
} // namespace Pyrix
