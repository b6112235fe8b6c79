#pragma once

#include <cstdint>

namespace Pyrix
{
/**
    Consumes a stream of samples and produces a result of type U. This base
    hands every block it is given straight to processWindow; derived classes
    decide what a window is and what the result means.
*/
template <typename T, typename U>
class Accumulator
{
public:
    Accumulator() = default;
    virtual ~Accumulator() = default;

    Accumulator(const Accumulator&) = delete;
    Accumulator& operator=(const Accumulator&) = delete;

    virtual void reset()
    {
        samplesProcessed = 0;
        onReset();
    }

    virtual int64_t getSampleCount() const { return samplesProcessed; }

    virtual void add(const T* samples, int32_t n)
    {
        processWindow(samples, n);
        samplesProcessed += n;
    }

    virtual void getResult(U* out) = 0;
    virtual void processWindow(const T* window, int32_t n) = 0;
    virtual void onReset() {}

protected:
    int64_t samplesProcessed = 0;
};
} // namespace Pyrix
