#pragma once

#include "circuit/types/CoreTypes.h"

namespace PyrixLib
{
// Base of every circuit-stage filter: the sample rate and a list of
// coefficient-change listeners (not owned).
template <class T>
class BaseIIRFilter
{
public:
    // Told after every digital coefficient update of a filter.
    class CoefficentsChangeListener
    {
    public:
        virtual ~CoefficentsChangeListener() = default;
        virtual void coefficientsChanged(BaseIIRFilter* filter, const T* analogDenominator, const T* analogNumerator,
                                         const T* digitalDenominator, const T* digitalNumerator, int order) = 0;
    };

    static constexpr int kInitialListenerCapacity = 16;

    explicit BaseIIRFilter(float rate) : listeners(kInitialListenerCapacity), sampleRate(rate) {}
    BaseIIRFilter(const BaseIIRFilter&) = default;
    BaseIIRFilter& operator=(const BaseIIRFilter&) = default;
    virtual ~BaseIIRFilter() = default;

    virtual float getSampleRate() const { return sampleRate; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void reset() = 0;

    // out[i] = processSample(in[i]) in order; in and out may be the same buffer.
    virtual void processBlock(const T* in, T* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    virtual T processSample(T x) = 0;

    // The response to a unit impulse at the given rate, without touching the
    // filter's own state; n <= 0 writes nothing.
    virtual void getImpulseResponse(T* out, int n, float rate) = 0;

    PyrixLib::PointersArray<CoefficentsChangeListener> listeners;

protected:
    // Tells every listener, in registration order, about new coefficients.
    void tellCoefficientListeners(const T* analogDenominator, const T* analogNumerator, const T* digitalDenominator,
                                  const T* digitalNumerator, int order)
    {
        for (int i = 0; i < listeners.size(); ++i)
            listeners.get(i)->coefficientsChanged(this, analogDenominator, analogNumerator, digitalDenominator,
                                                  digitalNumerator, order);
    }

    float sampleRate;
};
} // namespace PyrixLib
