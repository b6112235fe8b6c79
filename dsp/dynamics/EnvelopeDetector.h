#pragma once

// One-pole level follower with one time constant.
//
// The coefficient for a time of t ms at a rate of r Hz is
// c = 1 - exp(-1000 / (t x r)), so the follower covers 1 - 1/e (about 63 %)
// of a step in t ms. The exponential is evaluated only when the time or the
// rate changes; a time or rate of 0 gives c = 1 (the follower jumps to its
// input). Changing the time or the rate never touches the level.
//
// The level is written on the audio thread and read by meters on the message
// thread, so it is one atomic value accessed with relaxed ordering.

#include <atomic>
#include <cmath>

namespace Pyrix
{

template <typename T>
class EnvelopeDetector
{
public:
    EnvelopeDetector(float timeMsValue = 10.0f, float rate = 44100.0f)
        : sampleRate(rate), timeMs(static_cast<T>(timeMsValue))
    {
        updateCoefficient();
    }

    virtual ~EnvelopeDetector() = default;

    virtual void setSampleRate(float rate)
    {
        sampleRate = rate;
        updateCoefficient();
    }

    void setTime(T ms)
    {
        timeMs = ms;
        updateCoefficient();
    }

    // out[i] = process(in[i]), without rectification.
    virtual void processBlock(const T* in, T* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = process(in[i]);
    }

    // The follower law on a state held by the caller; the level is untouched.
    virtual void advance(T x, T* state) const { *state += (x - *state) * coefficient; }

    virtual T process(T x)
    {
        T y = level.load(std::memory_order_relaxed);
        y += (x - y) * coefficient;
        level.store(y, std::memory_order_relaxed);
        return y;
    }

    virtual T processRectified(T x) { return process(std::fabs(x)); }

    // Feeds the rectified samples without output (meters read the level).
    virtual void feedRectified(const T* in, int n)
    {
        for (int i = 0; i < n; ++i)
            processRectified(in[i]);
    }

    // The meters' name for feeding a block: every sample's magnitude through
    // the follower's law (the peak law for a PeakDetector), no output.
    void detectBlock(const T* in, int n) { feedRectified(in, n); }

    virtual void processBlockRectified(const T* in, T* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processRectified(in[i]);
    }

    virtual void reset() { level.store(static_cast<T>(0), std::memory_order_relaxed); }
    virtual void setLevel(T x) { level.store(x, std::memory_order_relaxed); }

    float getSampleRate() const { return sampleRate; }
    T getTime() const { return timeMs; }
    T getCoefficient() const { return coefficient; }
    T getLevel() const { return level.load(std::memory_order_relaxed); }

protected:
    void updateCoefficient()
    {
        // 1 - exp(-1000 / (t x r)); t x r = 0 gives exp(-inf) = 0, c = 1.
        const double product = static_cast<double>(timeMs) * static_cast<double>(sampleRate);
        coefficient = static_cast<T>(1.0 - std::exp(-1000.0 / product));
    }

    float sampleRate = 44100.0f;
    T timeMs = static_cast<T>(10);
    T coefficient = static_cast<T>(0);
    std::atomic<T> level{static_cast<T>(0)};
};

} // namespace Pyrix
