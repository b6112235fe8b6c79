#pragma once

#include <cstddef>

namespace Pyrix
{
/**
    A real-input FFT of a power-of-two size n that works in place on n doubles
    held by the transform itself, in the packed layout of the classic real-DFT
    routines:

    - a[0] = bin 0, a[1] = bin n/2 (both purely real),
    - a[2k] = real part of bin k, a[2k+1] = sum of x[j] sin(2 pi j k / n)
      (the negative of the usual DFT imaginary part), for k = 1 .. n/2 - 1.

    forward() is unscaled; inverse() reads the same layout and leaves n/2 times
    the signal, so a forward transform followed by an inverse one and a scale
    of 2/n gives the input back.

    setSize allocates and plans; forward and inverse allocate nothing, take no
    lock and may run on the audio thread.
*/
class RealTransform
{
public:
    virtual ~RealTransform();

    /** Prepares the transform for n points. Returns false (and leaves the
        transform empty, size 0) when n is not a power of two of at least 4 or
        memory runs out. */
    virtual bool setSize(size_t n) = 0;

    /** The prepared size, 0 while empty. */
    virtual size_t getSize() const = 0;

    /** The n values the transforms work on; null while empty. */
    virtual double* data() = 0;

    virtual void forward() = 0;
    virtual void inverse() = 0;
};
} // namespace Pyrix
