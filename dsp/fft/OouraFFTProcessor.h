#pragma once

#include "dsp/fft/BaseFFTProcessor.h"
#include "dsp/fft/FftwRealTransform.h"

#include <cstdint>

namespace Pyrix
{
/**
    The system's real FFT processor, in double precision over FFTW.

    Its results are those of the packed real transform (bin 0 and bin N/2 in
    the first two slots, then real part and sine sum per bin, inverse giving
    N/2 times the signal, undone by the stored scale 2/N), but it does not go
    through that packed array: FFTW runs straight from the caller's double
    buffer into one aligned scratch of N + 2 values (or back), and the change
    of layout (sign of the imaginary parts, place of bin N/2, the inverse
    scale, float conversion) is done in the single copy between scratch and
    caller. Float data and double arrays without FFTW's alignment go through
    a second aligned scratch of N doubles.

    All plans and scratch arrays are made in setSize; the transforms allocate
    nothing and take no lock. A processor without a size leaves its outputs
    untouched.
*/
class OouraFFTProcessor : public BaseFFTProcessor
{
public:
    /** The real transform the processor runs on (the faster of the two
        measured in bench/dsp/FftBench.cpp). */
    using Transform = FftwRealTransform;

    OouraFFTProcessor() = default;
    explicit OouraFFTProcessor(size_t N);
    ~OouraFFTProcessor() override;

    OouraFFTProcessor(const OouraFFTProcessor&) = delete;
    OouraFFTProcessor& operator=(const OouraFFTProcessor&) = delete;

    bool setSize(size_t N) override;
    size_t getSize() const { return static_cast<size_t>(size); }

    void forwardSplit(const double* in, double* re, double* im) override;
    void forward(const double* in, double* out) override;
    void forwardInPlace(double* data) override;
    void forwardSplit(const float* in, float* re, float* im) override;
    void forward(const float* in, float* out) override;
    void forwardInPlace(float* data) override;
    void inverseSplit(double* out, const double* re, const double* im) override;
    void inverseSplit(float* out, const float* re, const float* im) override;

    /** Inverse of the interleaved layout: reads N + 2 values, writes N. */
    void inverseInPlace(float* data);
    void inverseInPlace(double* data);
    void inverse(float* out, const float* in);

private:
    template <typename T>
    void forwardSplitImpl(const T* in, T* re, T* im);
    template <typename T>
    void forwardImpl(const T* in, T* out);
    template <typename T>
    void inverseSplitImpl(T* out, const T* re, const T* im);
    template <typename T>
    void inverseInterleavedImpl(T* out, const T* in);
    template <typename T>
    const double* realInput(const T* in);
    template <typename T>
    void realOutput(double* bins, T* out);

    uint64_t size = 0;
    Transform transform;
    float inverseScale = 0.0f;
};
} // namespace Pyrix
