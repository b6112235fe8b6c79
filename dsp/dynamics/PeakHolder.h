#pragma once

// Holds the largest magnitude seen until its owner clears it (the input meter's
// peak hold). A NaN sample leaves the held peak unchanged. The peak is fed on
// the audio thread and read and cleared elsewhere: one atomic value with
// relaxed ordering.

#include <atomic>
#include <cmath>

namespace Pyrix
{

template <typename T>
class PeakHolder
{
public:
    virtual ~PeakHolder() = default;

    void process(const T* in, int n)
    {
        T held = peak.load(std::memory_order_relaxed);
        const T start = held;
        for (int i = 0; i < n; ++i)
        {
            const T magnitude = std::fabs(in[i]);
            if (magnitude > held)
                held = magnitude;
        }
        if (held != start)
            peak.store(held, std::memory_order_relaxed);
    }

    T getPeak() const { return peak.load(std::memory_order_relaxed); }
    void setPeak(T value) { peak.store(value, std::memory_order_relaxed); }
    void clear() { setPeak(static_cast<T>(0)); }

private:
    std::atomic<T> peak{static_cast<T>(0)};
};

} // namespace Pyrix
