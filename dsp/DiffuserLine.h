#pragma once

// One all-pass diffuser of the plate reverb: a delay line with a feedback
// and feed-forward coefficient, and its nominal length, from which the
// "Time" control scales the delay.

#include "dsp/DelayLine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
struct DiffuserLine
{
    DelayLine<double> line;
    double coefficient;
    float lengthMs;

    DiffuserLine(double g, float ms, float rate) : line(ms, rate), coefficient(g), lengthMs(ms) {}

    // v = the delayed sample; y = g u + v; the line takes u - g y.
    double process(double u)
    {
        const double v = line.read();
        const double y = coefficient * u + v;
        line.write(u - coefficient * y);
        line.advance();
        return y;
    }

    // n calls of process, in place.
    void processBlock(double* x, std::int32_t n)
    {
        if (!line.canRunBlock(n))
        {
            for (std::int32_t j = 0; j < n; ++j)
                x[j] = process(x[j]);
            return;
        }
        line.runBlock(n, [&](const double* read, double* write, std::int32_t offset, std::int32_t run) {
            allPassRun(read, write, x + offset, coefficient, run);
        });
    }

private:
    static void allPassRun(const double* __restrict read, double* __restrict write, double* __restrict x, double g,
                           std::int32_t n)
    {
        std::int32_t j = 0;
#if defined(__SSE2__)
        // Two samples at a time, the same operations in the same order.
        const __m128d gg = _mm_set1_pd(g);
        for (; j + 2 <= n; j += 2)
        {
            const __m128d u = _mm_loadu_pd(x + j);
            const __m128d y = _mm_add_pd(_mm_mul_pd(gg, u), _mm_loadu_pd(read + j));
            _mm_storeu_pd(write + j, _mm_sub_pd(u, _mm_mul_pd(gg, y)));
            _mm_storeu_pd(x + j, y);
        }
#endif
        for (; j < n; ++j)
        {
            const double u = x[j];
            const double y = g * u + read[j];
            write[j] = u - g * y;
            x[j] = y;
        }
    }
};
}
