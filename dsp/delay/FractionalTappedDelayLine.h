#pragma once

// A delay line read at any number of fractional taps, each with a gain
// (the plate reverb's early reflections), and the linear-interpolating read
// that the reverb also uses on its other lines.

#include "core/Uncopyable.h"
#include "dsp/delay/DelayLine.h"
#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
// The line read t samples back from its write position (the slot the next
// sample goes to), interpolated linearly between whole samples:
// s[w - k] + (s[w - k - 1] - s[w - k]) frac with k = floor(t).
template <typename T>
T readInterpolated(const DelayLine<T>& line, double t)
{
    const std::int32_t capacity = line.getCapacity();
    if (capacity <= 0)
        return T(0);
    const double whole = std::floor(t);
    const T frac = static_cast<T>(t - whole);
    std::int32_t k = static_cast<std::int32_t>(whole);
    if (k >= capacity || k < 0)
        k = ((k % capacity) + capacity) % capacity;
    std::int32_t i0 = line.getWriteIndex() - k;
    if (i0 < 0)
        i0 += capacity;
    const std::int32_t i1 = i0 == 0 ? capacity - 1 : i0 - 1;
    const T* s = line.getBuffer();
    return s[i0] + (s[i1] - s[i0]) * frac;
}

// Block reading. After n samples have been written in one go, the values that
// readInterpolated(line, t) would have given as those samples were written
// one by one: with readsAfterWrite, each read just after its sample was
// written (and the line advanced); without, just before. Valid when
// canReadBack(line, t, n) holds: the tap lies at least one whole sample back
// (so it never reads a sample the block wrote after the read's turn) and the
// block did not overwrite what it reads.
template <typename T>
bool canReadBack(const DelayLine<T>& line, double t, std::int32_t n)
{
    const double whole = std::floor(t);
    return whole >= 1.0 && whole + static_cast<double>(n) + 1.0 <= static_cast<double>(line.getCapacity());
}

// a[m] += gain x (p[m] + (p[m - 1] - p[m]) frac), m = 0 .. n - 1.
template <typename T>
void addInterpolatedRun(const T* __restrict p, T* __restrict a, T gain, T frac, std::int32_t n)
{
    std::int32_t m = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, double>)
    {
        // Two samples at a time, the same operations in the same order.
        const __m128d g = _mm_set1_pd(gain);
        const __m128d f = _mm_set1_pd(frac);
        for (; m + 2 <= n; m += 2)
        {
            const __m128d current = _mm_loadu_pd(p + m);
            const __m128d previous = _mm_loadu_pd(p + m - 1);
            const __m128d v = _mm_add_pd(current, _mm_mul_pd(_mm_sub_pd(previous, current), f));
            _mm_storeu_pd(a + m, _mm_add_pd(_mm_loadu_pd(a + m), _mm_mul_pd(g, v)));
        }
    }
    if constexpr (std::is_same_v<T, float>)
    {
        // Four samples at a time, the same operations in the same order.
        const __m128 g = _mm_set1_ps(gain);
        const __m128 f = _mm_set1_ps(frac);
        for (; m + 4 <= n; m += 4)
        {
            const __m128 current = _mm_loadu_ps(p + m);
            const __m128 previous = _mm_loadu_ps(p + m - 1);
            const __m128 v = _mm_add_ps(current, _mm_mul_ps(_mm_sub_ps(previous, current), f));
            _mm_storeu_ps(a + m, _mm_add_ps(_mm_loadu_ps(a + m), _mm_mul_ps(g, v)));
        }
    }
#endif
    for (; m < n; ++m)
        a[m] += gain * (p[m] + (p[m - 1] - p[m]) * frac);
}

// acc[j] += gain x (the read of sample j described above), j = 0 .. n - 1;
// the same arithmetic as readInterpolated, sample by sample.
template <typename T>
void accumulateReadBack(const DelayLine<T>& line, double t, T gain, T* acc, std::int32_t n, bool readsAfterWrite)
{
    const std::int32_t capacity = line.getCapacity();
    const double whole = std::floor(t);
    const T frac = static_cast<T>(t - whole);
    const std::int32_t k = static_cast<std::int32_t>(whole);
    // Slot of sample 0's read.
    std::int32_t i0 = line.getWriteIndex() - n + (readsAfterWrite ? 1 : 0) - k;
    while (i0 < 0)
        i0 += capacity;
    const T* s = line.getBuffer();
    for (std::int32_t j = 0; j < n;)
    {
        if (i0 == 0)
        {
            acc[j] += gain * (s[0] + (s[capacity - 1] - s[0]) * frac);
            ++j;
            i0 = 1;
            continue;
        }
        const std::int32_t run = std::min(n - j, capacity - i0);
        addInterpolatedRun(s + i0, acc + j, gain, frac, run);
        j += run;
        i0 += run;
        if (i0 == capacity)
            i0 = 0;
    }
}

// One read-back tap of accumulateReadBackTaps.
template <typename T>
struct ReadBackTap
{
    const DelayLine<T>* line;
    double t;
    T gain;
};

// For every tap in order, accumulateReadBack(*tap.line, tap.t, tap.gain, acc,
// n, readsAfterWrite): the same arithmetic and order of the sums per sample.
// When no tap's run wraps around its buffer, all taps are summed in one pass
// (the sum per sample stays in a register); otherwise tap by tap.
template <typename T, int K>
void accumulateReadBackTaps(const ReadBackTap<T> (&taps)[K], T* acc, std::int32_t n, bool readsAfterWrite)
{
    const T* start[K];
    T frac[K];
    bool contiguous = true;
    for (int k = 0; k < K && contiguous; ++k)
    {
        const DelayLine<T>& line = *taps[k].line;
        const std::int32_t capacity = line.getCapacity();
        const double whole = std::floor(taps[k].t);
        frac[k] = static_cast<T>(taps[k].t - whole);
        std::int32_t i0 = line.getWriteIndex() - n + (readsAfterWrite ? 1 : 0) - static_cast<std::int32_t>(whole);
        while (i0 < 0)
            i0 += capacity;
        // Sample j reads slots i0 + j and i0 + j - 1.
        contiguous = i0 >= 1 && i0 + n <= capacity;
        start[k] = line.getBuffer() + i0;
    }
    if (!contiguous)
    {
        for (int k = 0; k < K; ++k)
            accumulateReadBack(*taps[k].line, taps[k].t, taps[k].gain, acc, n, readsAfterWrite);
        return;
    }
    std::int32_t m = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, double>)
    {
        __m128d g[K], f[K];
        for (int k = 0; k < K; ++k)
        {
            g[k] = _mm_set1_pd(taps[k].gain);
            f[k] = _mm_set1_pd(frac[k]);
        }
        for (; m + 2 <= n; m += 2)
        {
            __m128d a = _mm_loadu_pd(acc + m);
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k)
            {
                const __m128d current = _mm_loadu_pd(start[k] + m);
                const __m128d previous = _mm_loadu_pd(start[k] + m - 1);
                const __m128d v = _mm_add_pd(current, _mm_mul_pd(_mm_sub_pd(previous, current), f[k]));
                a = _mm_add_pd(a, _mm_mul_pd(g[k], v));
            }
            _mm_storeu_pd(acc + m, a);
        }
    }
    if constexpr (std::is_same_v<T, float>)
    {
        __m128 g[K], f[K];
        for (int k = 0; k < K; ++k)
        {
            g[k] = _mm_set1_ps(taps[k].gain);
            f[k] = _mm_set1_ps(frac[k]);
        }
        for (; m + 4 <= n; m += 4)
        {
            __m128 a = _mm_loadu_ps(acc + m);
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k)
            {
                const __m128 current = _mm_loadu_ps(start[k] + m);
                const __m128 previous = _mm_loadu_ps(start[k] + m - 1);
                const __m128 v = _mm_add_ps(current, _mm_mul_ps(_mm_sub_ps(previous, current), f[k]));
                a = _mm_add_ps(a, _mm_mul_ps(g[k], v));
            }
            _mm_storeu_ps(acc + m, a);
        }
    }
#endif
    for (; m < n; ++m)
    {
        T a = acc[m];
        for (int k = 0; k < K; ++k)
            a += taps[k].gain * (start[k][m] + (start[k][m - 1] - start[k][m]) * frac[k]);
        acc[m] = a;
    }
}

template <typename T>
class FractionalTappedDelayLine : private Uncopyable
{
public:
    // A line of maxSamples samples of delay in a buffer of twice that, at
    // rate; room for 16 taps.
    FractionalTappedDelayLine(std::int32_t maxSamples, float rate)
        : line(static_cast<float>(static_cast<double>(maxSamples) * 1000.0 / static_cast<double>(rate)), rate)
    {
        line.setDelay(maxSamples, delayUnitSamples);
        tapDelays = allocateAlignedBuffer<double>(tapCapacity);
        tapGains = allocateAlignedBuffer<double>(tapCapacity);
    }

    virtual ~FractionalTappedDelayLine()
    {
        freeAlignedBuffer(tapDelays);
        freeAlignedBuffer(tapGains);
    }

    // Preparation: a tap ms milliseconds back (never below 0 samples).
    void addTap(double ms, double gain)
    {
        if (tapCount == tapCapacity && !growTaps())
            return;
        const double samples = static_cast<double>(line.getSampleRate()) * ms / 1000.0;
        tapDelays[tapCount] = samples > 0.0 ? samples : 0.0;
        tapGains[tapCount] = gain;
        ++tapCount;
    }

    // The taps' weighted sum before x is written, then x goes into the line.
    T process(T x)
    {
        T sum = T(0);
        for (std::int32_t i = 0; i < tapCount; ++i)
            sum += static_cast<T>(tapGains[i]) * readInterpolated(line, tapDelays[i]);
        line.write(x);
        line.advance();
        return sum;
    }

    // n calls of process: out[j] = the taps' sum before in[j] is written.
    void processBlock(const T* in, T* out, std::int32_t n)
    {
        bool direct = true;
        for (std::int32_t i = 0; i < tapCount && direct; ++i)
            direct = canReadBack(line, tapDelays[i], n);
        if (!direct)
        {
            for (std::int32_t j = 0; j < n; ++j)
                out[j] = process(in[j]);
            return;
        }
        line.writeBlock(in, n);
        for (std::int32_t j = 0; j < n; ++j)
            out[j] = T(0);
        // Up to eight taps in one pass, the sums per sample in the same order.
        switch (tapCount)
        {
            case 1:
                accumulateTaps<1>(out, n);
                return;
            case 2:
                accumulateTaps<2>(out, n);
                return;
            case 3:
                accumulateTaps<3>(out, n);
                return;
            case 4:
                accumulateTaps<4>(out, n);
                return;
            case 5:
                accumulateTaps<5>(out, n);
                return;
            case 6:
                accumulateTaps<6>(out, n);
                return;
            case 7:
                accumulateTaps<7>(out, n);
                return;
            case 8:
                accumulateTaps<8>(out, n);
                return;
            default:
                break;
        }
        for (std::int32_t i = 0; i < tapCount; ++i)
            accumulateReadBack(line, tapDelays[i], static_cast<T>(tapGains[i]), out, n, false);
    }

    // Preparation: the line and the taps keep their durations.
    void setSampleRate(float rate)
    {
        const double oldRate = static_cast<double>(line.getSampleRate());
        if (oldRate > 0.0 && rate > 0.0f)
            for (std::int32_t i = 0; i < tapCount; ++i)
            {
                const double ms = tapDelays[i] * 1000.0 / oldRate;
                const double samples = ms * static_cast<double>(rate) / 1000.0;
                tapDelays[i] = samples > 0.0 ? samples : 0.0;
            }
        line.setSampleRate(rate);
    }

    void clear() { line.clear(); }

    const DelayLine<T>& getLine() const { return line; }
    std::int32_t getTapCount() const { return tapCount; }
    double getTapDelay(std::int32_t index) const { return tapDelays[index]; }
    double getTapGain(std::int32_t index) const { return tapGains[index]; }

private:
    template <int K>
    void accumulateTaps(T* out, std::int32_t n) const
    {
        ReadBackTap<T> taps[K];
        for (int i = 0; i < K; ++i)
            taps[i] = {&line, tapDelays[i], static_cast<T>(tapGains[i])};
        accumulateReadBackTaps(taps, out, n, false);
    }

    bool growTaps()
    {
        const std::int64_t grown = tapCapacity * 2;
        double* delays = allocateAlignedBuffer<double>(grown);
        double* gains = allocateAlignedBuffer<double>(grown);
        if (delays == nullptr || gains == nullptr)
        {
            freeAlignedBuffer(delays);
            freeAlignedBuffer(gains);
            return false;
        }
        std::memcpy(delays, tapDelays, static_cast<std::size_t>(tapCount) * sizeof(double));
        std::memcpy(gains, tapGains, static_cast<std::size_t>(tapCount) * sizeof(double));
        freeAlignedBuffer(tapDelays);
        freeAlignedBuffer(tapGains);
        tapDelays = delays;
        tapGains = gains;
        tapCapacity = grown;
        return true;
    }

    DelayLine<T> line;
    double* tapDelays = nullptr;
    double* tapGains = nullptr;
    std::int64_t tapCapacity = 16;
    std::int32_t tapCount = 0;
};
}
