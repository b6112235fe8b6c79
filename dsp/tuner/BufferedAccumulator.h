#pragma once

#include "dsp/tuner/Accumulator.h"
#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    BufferedAccumulator(int32_t windowSize, int32_t hopSize)
        : store(windowSize > 0 && windowSize <= (int32_t(1) << 29) ? allocateAlignedBuffer<T>(2 * int64_t(windowSize))
                                                                   : nullptr),
          size(store != nullptr ? windowSize : 0), end(size), hop(hopSize > 0 && hopSize <= size ? hopSize : size)
    {}

    ~BufferedAccumulator() override { freeAlignedBuffer(store); }

    void reset() override
    {
        this->samplesProcessed = 0;
        this->onReset();
        if (store != nullptr)
            std::fill(store, store + 2 * int64_t(size), T(0));
        end = size;
        windowCount = 0;
        fill = 0;
    }

    /** The samples that the windows handed over so far have covered. */
    int64_t getSampleCount() const override { return windowCount == 0 ? 0 : int64_t(hop) * (windowCount - 1) + size; }

    void add(const T* samples, int32_t n) override
    {
        if (size <= 0 || samples == nullptr)
            return;

        int32_t c = 0;
        while (n > 0)
        {
            const int32_t e = std::min({n, hop, size - fill});
            append(samples + c, e);
            fill += e;
            c += e;
            n -= e;

            if (fill == size)
            {
                this->processWindow(store + (end - size), size);
                this->samplesProcessed += size;
                ++windowCount;
                fill -= hop;
            }
        }
    }

protected:
    int64_t windowCount = 0;

private:
    // The newest values end at store[end - 1], the window is the size values
    // before it. The store holds two windows, so values are appended without
    // shifting the window; only when the store is full are the last size
    // values moved to its front (once per size values appended).
    void append(const T* src, int32_t k)
    {
        if (end + k > 2 * size)
        {
            std::memmove(store, store + (end - size), static_cast<size_t>(size) * sizeof(T));
            end = size;
        }
        std::memcpy(store + end, src, static_cast<size_t>(k) * sizeof(T));
        end += k;
    }

    T* store;
    int32_t size;
    int32_t end;
    int32_t hop;
    int32_t fill = 0;
};
} // namespace Pyrix
