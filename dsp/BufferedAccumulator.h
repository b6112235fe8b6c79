#pragma once

#include "dsp/Accumulator.h"
#include "dsp/CircularBuffer.h"

#include <algorithm>
#include <cstdint>

namespace Pyrix
{
/**
    An accumulator that analyses overlapping windows of `size` samples taken
    every `hop` samples: the first window once `size` samples have arrived,
    every further one after `hop` more. How the input is split into calls
    does not change the windows.
*/
template <typename T, typename U>
class BufferedAccumulator : public Accumulator<T, U>
{
public:
    /** A hop of 0 (or outside 1 .. windowSize) means a hop of the window
        size: windows without overlap. */
    BufferedAccumulator (int32_t windowSize, int32_t hopSize)
        : window (windowSize),
          hop (hopSize > 0 && hopSize <= window.size ? hopSize : window.size)
    {
    }

    void reset() override
    {
        this->samplesProcessed = 0;
        this->onReset();
        window.clear();
        windowCount = 0;
        fill = 0;
    }

    /** The samples that the windows handed over so far have covered. */
    int64_t getSampleCount() const override
    {
        return windowCount == 0 ? 0 : int64_t (hop) * (windowCount - 1) + window.size;
    }

    void add (const T* samples, int32_t n) override
    {
        if (window.size <= 0 || samples == nullptr)
            return;

        int32_t c = 0;
        while (n > 0)
        {
            const int32_t e = std::min ({ n, hop, window.size - fill });
            window.push (samples + c, e);
            fill += e;
            c += e;
            n -= e;

            if (fill == window.size)
            {
                this->processWindow (window.data, window.size);
                this->samplesProcessed += window.size;
                ++windowCount;
                fill -= hop;
            }
        }
    }

protected:
    int64_t windowCount = 0;
    CircularBuffer<T> window;
    int32_t hop;
    int32_t fill = 0;
};
} // namespace Pyrix
