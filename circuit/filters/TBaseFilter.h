#pragma once

#include "circuit/filters/TFilterCoefficients.h"

namespace PyrixLib
{
// A filter section with input and output histories (entry k holds the
// sample k steps back; entry 0 is not used by the recursions) and the
// per-sample interface.
template <class T>
class TBaseFilter : public TFilterCoefficients<T>
{
public:
    // A negative history length means one equal to the order.
    TBaseFilter(int sectionOrder, int length)
        : TFilterCoefficients<T>(sectionOrder), historyLength(length < 0 ? this->order : length),
          inputHistory(new T[static_cast<std::size_t>(historyLength) + 1]()),
          outputHistory(new T[static_cast<std::size_t>(historyLength) + 1]())
    {}

    using TFilterCoefficients<T>::printAnalogTransferFunction;

    // The analog rendering with the section's gain estimate.
    String printAnalogTransferFunction() const override
    {
        return TFilterCoefficients<T>::printAnalogTransferFunction(String(getMaximumGain(), "%f"));
    }

    virtual void reset()
    {
        for (int i = 0; i <= historyLength; ++i)
        {
            inputHistory[i] = T(0);
            outputHistory[i] = T(0);
        }
    }

    // Takes over the other section's histories, as many entries as this one
    // keeps (fewer if the other keeps fewer).
    virtual void copyState(const TBaseFilter& other)
    {
        const int last = historyLength < other.historyLength ? historyLength : other.historyLength;
        for (int i = 0; i <= last; ++i)
        {
            inputHistory[i] = other.inputHistory[i];
            outputHistory[i] = other.outputHistory[i];
        }
    }

    // Estimate of the peak magnitude of the analog section.
    virtual double getMaximumGain() const = 0;

    // Magnitude at omega (radians per sample), linear or in decibels.
    virtual double getMagnitudeResponse(double /*omega*/, bool /*inDecibels*/) const { return 0.0; }

    virtual void processBlock(const T* in, T* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    virtual T processSample(T x) = 0;

protected:
    // out[i] = next(in[i], x1, x2, y1, y2) over the block for a section that
    // keeps two past samples (historyLength 2), the histories held in locals
    // for the whole block: the output buffer may alias the history blocks,
    // so reading them through the members would reload them every sample.
    // in may be out.
    template <class Next>
    [[gnu::always_inline]] void runKeepingTwoPastSamples(const T* in, T* out, int n, Next&& next)
    {
        T* xh = inputHistory.get();
        T* yh = outputHistory.get();
        T x1 = xh[1], x2 = xh[2], y1 = yh[1], y2 = yh[2];
        for (int i = 0; i < n; ++i)
        {
            const T x = in[i];
            const T y = next(x, x1, x2, y1, y2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[i] = y;
        }
        xh[1] = x1;
        xh[2] = x2;
        yh[1] = y1;
        yh[2] = y2;
    }

public:
    int32_t historyLength;
    std::unique_ptr<T[]> inputHistory;
    std::unique_ptr<T[]> outputHistory;
};
} // namespace PyrixLib
