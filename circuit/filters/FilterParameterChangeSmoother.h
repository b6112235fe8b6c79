#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "circuit/AlignedMemoryBlock.h"
#include "circuit/filters/BaseIIRFilter.h"

namespace PyrixLib
{
// Wraps one parametric circuit filter F and glides its control values toward
// their targets by one-pole smoothing, recomputing the coefficients every
// updateStep samples, so that a control change never makes the coefficients
// jump. Processing goes through it exactly as through the bare filter.
template <class T, class F>
class FilterParameterChangeSmoother : public BaseIIRFilter<T>
{
public:
    static constexpr int kParameterCount = F::kParameterCount;

    // Takes the filter over (the caller's pointer is left empty). The targets
    // start at the filter's current values, so nothing moves until one changes.
    FilterParameterChangeSmoother(std::unique_ptr<F>&& wrapped, float stopTolerance, float smoothingCoefficient)
        : BaseIIRFilter<T>(wrapped->getSampleRate()), filter(std::move(wrapped)), tolerance(stopTolerance),
          coefficient(smoothingCoefficient)
    {
        updateStep = computeUpdateStep(filter->getSampleRate());
        targets.resize(kParameterCount);
        for (int i = 0; i < kParameterCount; ++i)
            targets[i] = filter->parameters[i];
    }

    FilterParameterChangeSmoother(const FilterParameterChangeSmoother&) = delete;
    FilterParameterChangeSmoother& operator=(const FilterParameterChangeSmoother&) = delete;

    float getSampleRate() const override { return filter->getSampleRate(); }

    void setSampleRate(float rate) override
    {
        filter->setSampleRate(rate);
        updateStep = computeUpdateStep(filter->getSampleRate());
    }

    // Clears the filter's state; the smoothing goes on.
    void reset() override { filter->reset(); }

    void processBlock(const T* in, T* out, int n) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = FilterParameterChangeSmoother::processSample(in[i]);
    }

    T processSample(T x) override
    {
        const bool wasSmoothing = smoothing;
        if (wasSmoothing && sampleCounter % static_cast<uint64_t>(updateStep) == 0)
        {
            bool done = true;
            const float c = coefficient;
            for (int i = 0; i < kParameterCount; ++i)
            {
                const float p = (1.0f - c) * filter->parameters[i] + c * targets[i];
                filter->setParameter(i, p, false);
                const float distance = p - targets[i];
                if (done && (distance > tolerance || -distance > tolerance))
                    done = false;
            }
            filter->computeAnalogCoefficients();
            if (done)
                smoothing = false;
        }
        if (wasSmoothing)
            ++sampleCounter;
        return filter->processSample(x);
    }

    void getImpulseResponse(T* out, int n, float rate) override { filter->getImpulseResponse(out, n, rate); }

    // New destination of control value index (0 .. P-1, not checked). The
    // destination reached already starts no glide: a value sent again (a
    // program applied anew) leaves the filter as it is.
    void setTargetParameter(int index, float value)
    {
        if (!smoothing && targets[index] == value)
            return;
        targets[index] = value;
        smoothing = true;
    }

    bool isSmoothing() const noexcept { return smoothing; }
    int getUpdateStep() const noexcept { return updateStep; }
    float getTarget(int index) const noexcept { return targets[index]; }
    F& getFilter() noexcept { return *filter; }
    const F& getFilter() const noexcept { return *filter; }

private:
    // One update per sample below 88200 Hz, every second sample from there,
    // and so on: the glide takes about the same time at any rate.
    static int32_t computeUpdateStep(float rate)
    {
        const float ratio = rate / 44100.0f;
        if (!(ratio >= 1.0f))
            return 1;
        if (ratio >= 2147483647.0f)
            return 2147483647;
        return static_cast<int32_t>(ratio);
    }

    std::unique_ptr<F> filter;
    bool smoothing = false;
    uint64_t sampleCounter = 0;
    int32_t updateStep = 1;
    float tolerance;
    float coefficient;
    AlignedMemoryBlock<float> targets;
};
} // namespace PyrixLib
