#pragma once

#include <cstddef>
#include <cstdint>

namespace Pyrix
{
// Sample-buffer tools shared by the processor bases, the DSP processors and
// the application core: aligned allocation, scaling, mixing, adding,
// sample-type conversion and the guard against non-finite output samples.

// Alignment of every sample buffer that vector code reads.
constexpr std::size_t sampleBufferAlignment = 16;

// Zero-filled storage of at least `bytes` bytes, 16-byte aligned, its size
// rounded up to a multiple of 16. Null for 0 bytes. Release it with
// freeAlignedBuffer.
void* allocateAlignedBytes(std::size_t bytes);

// Releases storage from allocateAlignedBytes / allocateAlignedBuffer (null is
// accepted).
void freeAlignedBuffer(void* buffer);

// n zero-filled samples of T, 16-byte aligned; null for n of 0 or less.
template <typename T>
T* allocateAlignedBuffer(std::int64_t n)
{
    if (n <= 0)
        return nullptr;
    return static_cast<T*>(allocateAlignedBytes(static_cast<std::size_t>(n) * sizeof(T)));
}

// samples[i] *= gain for i below n.
void scaleBuffer(float gain, float* samples, std::int32_t n);

// out[i] = a * x[i] + b * y[i]; out may be x or y.
void mixBuffers(float a, float b, const float* x, const float* y, float* out, std::int32_t n);

// out[i] = x[i] + y[i]; out may be x or y.
void addBuffers(float* out, const float* x, const float* y, std::int32_t n);
void addBuffers(double* out, const double* x, const double* y, std::int32_t n);

// Sample-by-sample conversion between float and double (double to float
// rounds to nearest). The two buffers may also be one storage converted in
// place (both starting at the same address).
void convertBuffer(double* out, const float* in, std::int32_t n);
void convertBuffer(float* out, const double* in, std::int32_t n);

// When the sum of the n samples is not a finite number, sets every sample
// that is NaN or infinite to 0 and returns true; otherwise changes nothing
// and returns false. A finite buffer whose sum overflows also answers true
// (without any sample being changed).
bool clearNonFiniteSamples(float* samples, std::int32_t n);

// A new heap array (release with delete[]) holding the n samples; null for
// n of 0 or less.
float* copyFloatArray(const float* source, std::int32_t n);
}
