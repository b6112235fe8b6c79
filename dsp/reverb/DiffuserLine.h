#pragma once

// One all-pass diffuser of the plate reverb: a delay line with a feedback
// and feed-forward coefficient, and its nominal length, from which the
// "Time" control scales the delay. The line and its arithmetic are in single
// precision (the reverb's output is float); the coefficient is kept as set.

#include "dsp/delay/DelayLine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
struct DiffuserLine
{
    DelayLine<float> line;
    double coefficient;
    float lengthMs;

    DiffuserLine(double g, float ms, float rate) : line(ms, rate), coefficient(g), lengthMs(ms) {}

    // v = the delayed sample; y = g u + v; the line takes u - g y.
    float process(float u)
    {
        const float g = static_cast<float>(coefficient);
        const float v = line.read();
        const float y = g * u + v;
        line.write(u - g * y);
        line.advance();
        return y;
    }

    // n calls of process, in place.
    void processBlock(float* x, std::int32_t n)
    {
        if (!line.canRunBlock(n))
        {
            for (std::int32_t j = 0; j < n; ++j)
                x[j] = process(x[j]);
            return;
        }
        line.runBlock(n, [&](const float* read, float* write, std::int32_t offset, std::int32_t run) {
            allPassRun(read, write, x + offset, static_cast<float>(coefficient), run);
        });
    }

private:
    static void allPassRun(const float* __restrict read, float* __restrict write, float* __restrict x, float g,
                           std::int32_t n)
    {
        std::int32_t j = 0;
#if defined(__SSE2__)
        // Four samples at a time, the same operations in the same order.
        const __m128 gg = _mm_set1_ps(g);
        for (; j + 4 <= n; j += 4)
        {
            const __m128 u = _mm_loadu_ps(x + j);
            const __m128 y = _mm_add_ps(_mm_mul_ps(gg, u), _mm_loadu_ps(read + j));
            _mm_storeu_ps(write + j, _mm_sub_ps(u, _mm_mul_ps(gg, y)));
            _mm_storeu_ps(x + j, y);
        }
#endif
        for (; j < n; ++j)
        {
            const float u = x[j];
            const float y = g * u + read[j];
            write[j] = u - g * y;
            x[j] = y;
        }
    }
};
}
