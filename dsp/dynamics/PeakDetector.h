#pragma once

// Level follower with instant attack and exponential release: the level jumps
// to any larger input and otherwise decays with the follower's coefficient.
// The block forms and processRectified of the base follow this law.

#include "dsp/dynamics/EnvelopeDetector.h"

#include <cmath>

namespace Pyrix
{

template <typename T>
class PeakDetector : public EnvelopeDetector<T>
{
public:
    PeakDetector(float timeMs, float rate) : EnvelopeDetector<T>(timeMs, rate) {}

    void advance(T x, T* state) const override
    {
        if (x > *state)
            *state = x;
        else
            *state += (x - *state) * this->coefficient;
    }

    // The meters' block feed: the peak law on a local level, stored once
    // at the end (no virtual call and no atomic access per sample).
    void feedRectified(const T* in, int n) override
    {
        if (n <= 0)
            return;
        const T c = this->coefficient;
        T y = this->level.load(std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
        {
            const T x = std::fabs(in[i]);
            if (x > y)
                y = x;
            else
                y += (x - y) * c;
        }
        this->level.store(y, std::memory_order_relaxed);
    }

    T process(T x) override
    {
        T y = this->level.load(std::memory_order_relaxed);
        if (x > y)
            y = x;
        else
            y += (x - y) * this->coefficient;
        this->level.store(y, std::memory_order_relaxed);
        return y;
    }
};

} // namespace Pyrix
