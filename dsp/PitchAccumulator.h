#pragma once

#include "dsp/BufferedAccumulator.h"
#include "dsp/PitchDetector.h"

#include <atomic>
#include <cstdint>

namespace Pyrix
{
/**
    Runs the pitch detector on every window of the stream and keeps the last
    frequency (cycles per sample; 0 after a reset). The audio thread stores the
    result as one atomic value, so the tuner's views may read it on the message
    thread at any time and always see a whole frequency.
*/
template <typename T>
class PitchAccumulator : public BufferedAccumulator<T, T>
{
public:
    PitchAccumulator (int32_t methodToUse, int32_t windowSize, float sampleRate, int32_t hopSize)
        : BufferedAccumulator<T, T> (windowSize, hopSize),
          detector (windowSize, sampleRate),
          method (methodToUse)
    {
    }

    ~PitchAccumulator() override = default;

    void getResult (T* out) override { *out = result.load (std::memory_order_relaxed); }

    void processWindow (const T* window, int32_t /*n*/) override
    {
        result.store (detector.detect (window, method).frequency, std::memory_order_relaxed);
    }

    void onReset() override { result.store (T (0), std::memory_order_relaxed); }

private:
    PitchDetector<T> detector;
    int32_t method;
    std::atomic<T> result { T (0) };
};
} // namespace Pyrix
