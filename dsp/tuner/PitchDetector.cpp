#include "dsp/tuner/PitchDetector.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Pyrix
{
template <typename T>
PitchDetector<T>::PitchDetector(int32_t windowSizeToUse, float sampleRateToUse)
    : sampleRate(sampleRateToUse), windowSize(0)
{
    const bool powerOfTwo =
        windowSizeToUse >= 2 && (windowSizeToUse & (windowSizeToUse - 1)) == 0 && windowSizeToUse <= (int32_t(1) << 28);
    if (!powerOfTwo || !fft.setSize(2 * static_cast<size_t>(windowSizeToUse)))
        return;

    const int32_t n = windowSizeToUse;
    // The energies are kept for two lags past n/2: the sub-sample step reads
    // the lags on both sides of the chosen one, which may be n/2 itself (for
    // silence, or for input without a negative correlation).
    scratch = allocateAlignedBuffer<T>(4 * int64_t(n));
    energyHead = allocateAlignedBuffer<T>(n / 2 + 2);
    energyTail = allocateAlignedBuffer<T>(n / 2 + 2);

    if (scratch == nullptr || energyHead == nullptr || energyTail == nullptr)
        return;

    windowSize = n;
}

template <typename T>
PitchDetector<T>::~PitchDetector()
{
    freeAlignedBuffer(scratch);
    freeAlignedBuffer(energyHead);
    freeAlignedBuffer(energyTail);
}

template <typename T>
typename PitchDetector<T>::Estimate PitchDetector<T>::detect(const T* x, int32_t method)
{
    if (method != 2 || windowSize == 0 || x == nullptr)
        return {T(0), T(0)};

    const int32_t n = windowSize;
    const int32_t h = n / 2;

    // 1. Linear autocorrelation through the power spectrum of the zero-padded window.
    //    The inverse's 1/(2n) is applied to the power (a power of two: the
    //    same as scaling the correlation).
    std::memcpy(scratch, x, static_cast<size_t>(n) * sizeof(T));
    std::fill(scratch + n, scratch + 2 * n, T(0));
    double* bins = fft.bins();
    fft.forwardBins(scratch, bins);
    const T scale = T(1) / static_cast<T>(2 * n);
    for (int32_t k = 0; k <= n; ++k)
    {
        const T re = bins[2 * k];
        const T im = bins[2 * k + 1];
        bins[2 * k] = scale * (re * re + im * im);
        bins[2 * k + 1] = T(0);
    }
    fft.inverseBins(bins, scratch);
    const T* r = scratch;

    // 2. Partial energies, lags 0 .. h + 1.
    T total = T(0);
    for (int32_t i = 0; i < n; ++i)
        total += x[i] * x[i];
    energyHead[0] = total;
    energyTail[0] = total;
    for (int32_t k = 1; k <= h + 1; ++k)
    {
        energyHead[k] = energyHead[k - 1] - x[n - k] * x[n - k];
        energyTail[k] = energyTail[k - 1] - x[k - 1] * x[k - 1];
    }

    // 3. Start after the first negative correlation.
    int32_t start = h;
    for (int32_t k = 1; k < h; ++k)
    {
        if (r[k] < T(0))
        {
            start = k;
            break;
        }
    }

    auto isPeak = [r](int32_t k) { return r[k] > T(0) && r[k] > r[k - 1] && r[k] >= r[k + 1]; };
    auto parabolicPeak = [r](int32_t k) {
        const T c = (r[k + 1] - r[k - 1]) / T(4);
        return r[k] - c * c / ((r[k + 1] + r[k - 1]) / T(2) - r[k]);
    };

    // 4. Candidate search.
    T bestValue = T(0);
    T bestEnergy = T(1);
    int32_t bestLag = -1;
    bool accepted = false;

    for (int32_t k = start; k < h;)
    {
        if (!isPeak(k))
        {
            ++k;
            continue;
        }

        const T p = parabolicPeak(k);
        const T p2 = p * p;
        const T energy = energyHead[k] * energyTail[k];
        if (p2 * bestEnergy > energy * bestValue)
        {
            bestValue = p2;
            bestEnergy = energy;
            bestLag = k;
            if (p2 > T(0.25) * energy)
            {
                accepted = true;
                break;
            }
        }
        k += 2;
    }

    // 5. Refinement over about five more periods, each later peak weighted down a little.
    if (accepted)
    {
        const int32_t u = bestLag;
        const T step = T(0.1) / static_cast<T>(u);
        const int64_t span = static_cast<int64_t>(std::trunc(T(0.5) / step));
        const int32_t end = static_cast<int32_t>(std::min<int64_t>(h, int64_t(u) + 2 + span));
        T weight = T(1);

        for (int32_t k = u + 2; k < end;)
        {
            if (!isPeak(k))
            {
                ++k;
                continue;
            }

            weight -= step;
            const T p = parabolicPeak(k) * weight;
            const T p2 = p * p;
            const T energy = energyHead[k] * energyTail[k];
            if (p2 * bestEnergy > energy * bestValue)
            {
                bestValue = p2;
                bestEnergy = energy;
                bestLag = k;
            }
            k += 2;
        }
    }

    int32_t t = bestLag >= 0 ? bestLag : start;

    // 6. Sub-sample position of the minimum of the difference function
    //    d(k) = sum (x[i] - x[i+k])^2. The raw correlation peak sits early by
    //    about 1 / ((n - k) w^2) samples for a tone of w radians per sample
    //    (r is tapered by the shrinking overlap n - k): two samples for a low
    //    guitar E, twenty for a low bass B. d has no such taper at its
    //    minimum, so the lag first walks down d to the nearest minimum, then
    //    the parabola through it gives the fraction.
    auto d = [this, r](int32_t k) { return energyHead[k] + energyTail[k] - T(2) * r[k]; };
    while (t < h && d(t + 1) < d(t))
        ++t;
    while (t > 1 && d(t - 1) < d(t))
        --t;
    const T dm = d(t - 1), d0 = d(t), dp = d(t + 1);
    const T c = (dp - dm) / T(4);
    const T den = (dm + dp) / T(2) - d0;
    T w = T(0);
    T minimum = d0;
    if (std::fabs(c) < std::fabs(den))
    {
        w = -c / den;
        minimum = d0 + c * w;
    }

    // 7. Clarity.
    const T m = energyHead[t] + energyTail[t];
    T clarity = m >= T(1.1754943508222875e-38) ? T(1) - minimum / m : T(0);
    clarity = std::clamp(clarity, T(0), T(1));

    // 8. Frequency.
    return {T(1) / (static_cast<T>(t) + w), clarity};
}

template class PitchDetector<double>;
} // namespace Pyrix
