#pragma once

#include "core/Uncopyable.h"
#include "dsp/fft/FftwRealTransform.h"

#include <cstdint>

namespace Pyrix
{
/**
    Finds the period of a window of n samples: the autocorrelation (computed
    with a real FFT of 2n points), normalised by the window's partial
    energies, is searched for its first strong peak (normalised correlation
    above 0.5), refined over the next few periods and located to a fraction
    of a sample by parabolic interpolation of the difference function.

    detect allocates nothing. n must be a power of two of at least 2;
    otherwise every detection returns frequency 0 and clarity 0.
*/
template <typename T>
class PitchDetector : public Uncopyable
{
public:
    struct Estimate
    {
        T frequency; // cycles per sample
        T clarity;   // 0 .. 1
    };

    PitchDetector(int32_t windowSize, float sampleRate);
    virtual ~PitchDetector();

    /** Analyses the first n values of x. Method 2 is the normalised
        autocorrelation described above; other methods give {0, 0}. */
    Estimate detect(const T* x, int32_t method);

    int32_t getWindowSize() const { return windowSize; }

private:
    // The power spectrum needs no packed layout: FFTW's bins are used as
    // they come.
    FftwRealTransform fft;
    float sampleRate;
    int32_t windowSize;
    T* scratch = nullptr;    // 4n values: the FFT work area, then the autocorrelation
    T* energyHead = nullptr; // n/2 + 2 values: energy of the first n - k samples
    T* energyTail = nullptr; // n/2 + 2 values: energy of the last n - k samples
};

extern template class PitchDetector<double>;
} // namespace Pyrix
