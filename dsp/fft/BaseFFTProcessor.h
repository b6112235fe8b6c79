#pragma once

#include <cstddef>

namespace Pyrix
{
/**
    Real-input FFTs of a power-of-two size N in float and double.

    Spectrum layouts, k = 0 .. N/2:
    - interleaved (N + 2 values): out[2k] = real part of bin k, out[2k+1] =
      sum of x[j] sin(2 pi j k / N), the negative of the usual DFT imaginary
      part; out[1] = out[N+1] = 0.
    - split (N/2 + 1 values in each of two arrays): re[k] = real part,
      im[k] = the usual DFT imaginary part; im[0] = im[N/2] = 0.

    The inverses undo the forward transforms exactly (scale included).
*/
class BaseFFTProcessor
{
public:
    virtual ~BaseFFTProcessor();

    /** Prepares the transforms for N points. Returns false, and leaves the
        processor without a size, when N is not a power of two of at least 4
        or memory runs out. Allocates: never call it on the audio thread. */
    virtual bool setSize(size_t N) = 0;

    virtual void forwardSplit(const double* in, double* re, double* im) = 0;
    virtual void forward(const double* in, double* out) = 0;
    virtual void forwardInPlace(double* data) = 0;
    virtual void forwardSplit(const float* in, float* re, float* im) = 0;
    virtual void forward(const float* in, float* out) = 0;
    virtual void forwardInPlace(float* data) = 0;
    virtual void inverseSplit(double* out, const double* re, const double* im) = 0;
    virtual void inverseSplit(float* out, const float* re, const float* im) = 0;
};
} // namespace Pyrix
