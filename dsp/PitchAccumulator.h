#pragma once

#include "dsp/BufferedAccumulator.h"
#include "dsp/PitchDetector.h"

#include <cstdint>

namespace Pyrix
{
/**
    Runs the pitch detector on every window of the stream and keeps the last
    frequency (cycles per sample; 0 after a reset).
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

    void getResult (T* out) override { *out = result; }

    void processWindow (const T* window, int32_t /*n*/) override
    {
        result = detector.detect (window, method).frequency;
    }

    void onReset() override { result = T (0); }

private:
    PitchDetector<T> detector;
    int32_t method;
    T result = T (0);
};
} // namespace Pyrix
