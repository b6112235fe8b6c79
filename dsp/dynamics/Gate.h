#pragma once

// Hard gate with smoothed gain: a sample whose magnitude lies above the
// threshold asks for full gain, any other for zero gain, and the gain moves
// towards that target with the attack coefficient when opening and the
// release coefficient when closing. The decision is taken per sample on the
// instantaneous magnitude (no hysteresis, hold or side chain).

#include "dsp/dynamics/BaseDynamicProcessor.h"

#include <cmath>

namespace Pyrix
{

template <typename T>
class Gate : public BaseDynamicProcessor<T>
{
public:
    ~Gate() override = default;

    T processSample(T x) override
    {
        const T threshold = static_cast<T>(this->thresholdGain.load(std::memory_order_relaxed));
        const T target = std::fabs(x) - threshold > static_cast<T>(0) ? static_cast<T>(1) : static_cast<T>(0);
        const T c = target > this->envelope ? this->attackCoefficient.load(std::memory_order_relaxed)
                                            : this->releaseCoefficient.load(std::memory_order_relaxed);
        this->envelope += (target - this->envelope) * c;
        gain = this->envelope;
        return this->envelope * x;
    }

    // The gate law over a block, without a virtual call per sample: the
    // threshold and the coefficients are read once per block and the
    // envelope is kept in a register (the samples of processSample, in the
    // same order).
    void processBlock(const T* in, T* out, int n) override
    {
        if (n <= 0)
            return;
        const T threshold = static_cast<T>(this->thresholdGain.load(std::memory_order_relaxed));
        const T attack = this->attackCoefficient.load(std::memory_order_relaxed);
        const T release = this->releaseCoefficient.load(std::memory_order_relaxed);
        T e = this->envelope;
        for (int i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T target = std::fabs(x) - threshold > static_cast<T>(0) ? static_cast<T>(1) : static_cast<T>(0);
            const T c = target > e ? attack : release;
            e += (target - e) * c;
            out[i] = e * x;
        }
        this->envelope = e;
        gain = e;
    }

    // The gain applied to the last processed sample (1 before any).
    T getGain() const { return gain; }

private:
    T gain = static_cast<T>(1);
};

} // namespace Pyrix
