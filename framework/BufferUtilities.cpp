#include "framework/BufferUtilities.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pyrix
{
void* allocateAlignedBytes(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const std::size_t rounded = (bytes + sampleBufferAlignment - 1) / sampleBufferAlignment * sampleBufferAlignment;
    void* memory = std::aligned_alloc(sampleBufferAlignment, rounded);
    if (memory != nullptr)
        std::memset(memory, 0, rounded);
    return memory;
}

void freeAlignedBuffer(void* buffer)
{
    std::free(buffer);
}

void scaleBuffer(float gain, float* samples, std::int32_t n)
{
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps(gain);
    for (; i + 16 <= n; i += 16)
    {
        _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), g));
        _mm_storeu_ps(samples + i + 4, _mm_mul_ps(_mm_loadu_ps(samples + i + 4), g));
        _mm_storeu_ps(samples + i + 8, _mm_mul_ps(_mm_loadu_ps(samples + i + 8), g));
        _mm_storeu_ps(samples + i + 12, _mm_mul_ps(_mm_loadu_ps(samples + i + 12), g));
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), g));
#endif
    for (; i < n; ++i)
        samples[i] *= gain;
}

void mixBuffers(float a, float b, const float* x, const float* y, float* out, std::int32_t n)
{
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128 va = _mm_set1_ps(a);
    const __m128 vb = _mm_set1_ps(b);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 px = _mm_mul_ps(va, _mm_loadu_ps(x + i));
        const __m128 py = _mm_mul_ps(vb, _mm_loadu_ps(y + i));
        _mm_storeu_ps(out + i, _mm_add_ps(px, py));
    }
#endif
    for (; i < n; ++i)
        out[i] = a * x[i] + b * y[i];
}

void addBuffers(float* out, const float* x, const float* y, std::int32_t n)
{
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(x + i), _mm_loadu_ps(y + i)));
#endif
    for (; i < n; ++i)
        out[i] = x[i] + y[i];
}

void addBuffers(double* out, const double* x, const double* y, std::int32_t n)
{
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
    {
        _mm_storeu_pd(out + i, _mm_add_pd(_mm_loadu_pd(x + i), _mm_loadu_pd(y + i)));
        _mm_storeu_pd(out + i + 2, _mm_add_pd(_mm_loadu_pd(x + i + 2), _mm_loadu_pd(y + i + 2)));
    }
#endif
    for (; i < n; ++i)
        out[i] = x[i] + y[i];
}

namespace
{
bool rangesOverlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes)
{
    const auto a0 = reinterpret_cast<std::uintptr_t>(a);
    const auto b0 = reinterpret_cast<std::uintptr_t>(b);
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

template <typename Out, typename In>
void convertSamples(Out* out, const In* in, std::int32_t n)
{
    if (n <= 0)
        return;
    const std::size_t outBytes = static_cast<std::size_t>(n) * sizeof(Out);
    const std::size_t inBytes = static_cast<std::size_t>(n) * sizeof(In);
    if (!rangesOverlap(out, outBytes, in, inBytes))
    {
        std::int32_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            out[i] = static_cast<Out>(in[i]);
            out[i + 1] = static_cast<Out>(in[i + 1]);
            out[i + 2] = static_cast<Out>(in[i + 2]);
            out[i + 3] = static_cast<Out>(in[i + 3]);
            out[i + 4] = static_cast<Out>(in[i + 4]);
            out[i + 5] = static_cast<Out>(in[i + 5]);
            out[i + 6] = static_cast<Out>(in[i + 6]);
            out[i + 7] = static_cast<Out>(in[i + 7]);
        }
        for (; i < n; ++i)
            out[i] = static_cast<Out>(in[i]);
        return;
    }
    // Overlapping storage (a conversion in place): widening walks down from
    // the end and narrowing walks up from the start, so no sample is
    // overwritten before it has been read.
    if (sizeof(Out) > sizeof(In))
    {
        for (std::int32_t i = n - 1; i >= 0; --i)
        {
            const In v = in[i];
            out[i] = static_cast<Out>(v);
        }
    }
    else
    {
        for (std::int32_t i = 0; i < n; ++i)
        {
            const In v = in[i];
            out[i] = static_cast<Out>(v);
        }
    }
}
}

void convertBuffer(double* out, const float* in, std::int32_t n)
{
    convertSamples(out, in, n);
}

void convertBuffer(float* out, const double* in, std::int32_t n)
{
    convertSamples(out, in, n);
}

bool clearNonFiniteSamples(float* samples, std::int32_t n)
{
    float sum = 0.0f;
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        sum += samples[i];
        sum += samples[i + 1];
        sum += samples[i + 2];
        sum += samples[i + 3];
    }
    for (; i < n; ++i)
        sum += samples[i];

    if (std::isfinite(sum))
        return false;

    for (i = 0; i < n; ++i)
        if (!std::isfinite(samples[i]))
            samples[i] = 0.0f;
    return true;
}

float* copyFloatArray(const float* source, std::int32_t n)
{
    if (n <= 0)
        return nullptr;
    float* copy = new (std::nothrow) float[static_cast<std::size_t>(n)];
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, source, static_cast<std::size_t>(n) * sizeof(float));
    return copy;
}
}
