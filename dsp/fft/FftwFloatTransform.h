#pragma once

#include <cstddef>

namespace Pyrix
{
/**
    Real FFT in single precision over FFTW3 (fftw3f), for the convolvers.

    Spectra use the split layout of the FFT processors: re[k] and im[k] for
    bins k = 0 .. n/2, im with the usual DFT sign, im[0] = im[n/2] = 0. The
    inverse undoes the forward transform, its 1/n scale included.

    FFTW runs between the caller's real array and one aligned scratch of
    n/2 + 1 interleaved bins; the change to the split layout (and the inverse
    scale) is the single pass between that scratch and the caller's arrays.
    Real arrays without FFTW's alignment go through a second aligned scratch
    of n floats.

    Plans are made with FFTW_ESTIMATE (the same plan on every run, so results
    are identical run to run), only in setSize, under the process-wide FFTW
    planner lock, and kept in a process-wide cache per size; the transforms
    allocate nothing, take no lock and may run on the audio thread. A
    transform without a size leaves its outputs untouched.
*/
class FftwFloatTransform
{
public:
    FftwFloatTransform() = default;
    explicit FftwFloatTransform(size_t n);
    ~FftwFloatTransform();

    FftwFloatTransform(const FftwFloatTransform&) = delete;
    FftwFloatTransform& operator=(const FftwFloatTransform&) = delete;

    /** Prepares the transform for n points. Returns false, and leaves the
        transform without a size, when n is not a power of two of at least 4
        or memory runs out. Allocates: never call it on the audio thread. */
    bool setSize(size_t n);
    size_t getSize() const { return size; }

    /** n reals in, bins 0 .. n/2 out in the split layout. in may be any
        array; re and im must not overlap it. */
    void forwardSplit(const float* in, float* re, float* im);

    /** Bins 0 .. n/2 in the split layout in (im[0] and im[n/2] are not
        read), the n reals whose forward transform they are out. */
    void inverseSplit(float* out, const float* re, const float* im);

    /** True when p has the alignment the plans were made for (arrays from
        the project's aligned allocator always do). */
    static bool isAligned(const float* p);

private:
    void release();
    const float* alignedInput(const float* in);

    size_t size = 0;
    float* spectrum = nullptr;   // n/2 + 1 interleaved complex bins
    float* real = nullptr;       // n reals, for arrays FFTW cannot use directly
    void* forwardPlan = nullptr; // owned by the process-wide cache
    void* inversePlan = nullptr;
    float inverseScale = 0.0f; // 1/n
};
} // namespace Pyrix
