#pragma once

#include "dsp/RealTransform.h"

namespace Pyrix
{
/**
    Real FFT over FFTW3 (double precision), repacked into the layout and
    scaling described by RealTransform.

    Plans are made only in setSize, under one process-wide lock (FFTW's
    planner is not thread-safe); forward and inverse only execute the plans,
    which FFTW allows from any thread without a lock.
*/
class FftwRealTransform final : public RealTransform
{
public:
    FftwRealTransform() = default;
    ~FftwRealTransform() override;

    FftwRealTransform (const FftwRealTransform&) = delete;
    FftwRealTransform& operator= (const FftwRealTransform&) = delete;

    bool setSize (size_t n) override;
    size_t getSize() const override { return size; }
    double* data() override { return buffer; }

    void forward() override;
    void inverse() override;

private:
    void release();

    size_t size = 0;
    double* buffer = nullptr;   // n real values (packed spectrum after forward)
    double* spectrum = nullptr; // n/2 + 1 interleaved complex bins
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};
} // namespace Pyrix
