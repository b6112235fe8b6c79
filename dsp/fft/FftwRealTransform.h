#pragma once

#include "dsp/fft/RealTransform.h"

namespace Pyrix
{
/**
    Real FFT over FFTW3 (double precision).

    Besides the packed in-place interface of RealTransform, it offers the raw
    FFTW transforms between any pair of suitably aligned arrays
    (forwardBins / inverseBins), so that a caller can run them straight on its
    own buffers and do its repacking in one pass.

    Plans are made with FFTW_ESTIMATE, only in setSize, under one process-wide
    lock (FFTW's planner is not thread-safe), and kept in a process-wide cache
    per size. Execution uses FFTW's new-array functions, which are safe to
    run on the same plan from several threads at once (with different arrays)
    and take no lock. Estimated plans are the same on every run, so the
    results are identical from one program run to the next.
*/
class FftwRealTransform final : public RealTransform
{
public:
    FftwRealTransform() = default;
    ~FftwRealTransform() override;

    FftwRealTransform(const FftwRealTransform&) = delete;
    FftwRealTransform& operator=(const FftwRealTransform&) = delete;

    bool setSize(size_t n) override;
    size_t getSize() const override { return size; }
    double* data() override { return buffer; }

    void forward() override;
    void inverse() override;

    /** A scratch array of n + 2 doubles (n/2 + 1 interleaved complex bins),
        aligned for forwardBins / inverseBins; null while empty. */
    double* bins() { return spectrum; }

    /** True when p may be passed to forwardBins / inverseBins (it has the
        alignment the plans were made for). data() and bins() always do. */
    static bool isAligned(const double* p);

    /** FFTW's unnormalised forward transform: n reals in, bins 0 .. n/2 out
        as (re, im) pairs with the usual sign (im = -sum x[j] sin). The input
        is left untouched. Both arrays must pass isAligned and not overlap. */
    void forwardBins(const double* in, double* outBins) const;

    /** FFTW's unnormalised inverse: bins 0 .. n/2 in (the imaginary parts of
        bins 0 and n/2 are ignored), n times the signal out. The input bins
        are overwritten. Both arrays must pass isAligned and not overlap. */
    void inverseBins(double* inBins, double* out) const;

private:
    void release();

    size_t size = 0;
    double* buffer = nullptr;    // n real values (packed spectrum after forward)
    double* spectrum = nullptr;  // n/2 + 1 interleaved complex bins
    void* forwardPlan = nullptr; // owned by the process-wide cache
    void* inversePlan = nullptr;
};
} // namespace Pyrix
