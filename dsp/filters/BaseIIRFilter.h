#pragma once

// Abstract base of an infinite-impulse-response filter object: it knows its
// sample rate, processes blocks through a per-sample routine and tells
// registered listeners when its coefficients change.

#include "core/PointersArray.h"

namespace Pyrix
{

template <typename T>
class BaseIIRFilter
{
public:
    // Told by a filter after it has computed new coefficients: the analog
    // numerator and denominator, the digital numerator and denominator, and
    // the order (order + 1 values each).
    class CoefficentsChangeListener
    {
    public:
        virtual ~CoefficentsChangeListener() = default;
        virtual void coefficientsChanged(BaseIIRFilter* filter, const T* analogNumerator, const T* analogDenominator,
                                         const T* digitalNumerator, const T* digitalDenominator, int order) = 0;
    };

    explicit BaseIIRFilter(float rate = 44100.0f) : listeners(16), sampleRate(rate) {}

    virtual ~BaseIIRFilter() = default;

    virtual float getSampleRate() const { return sampleRate; }

    // Stores the rate; subclasses recompute their coefficients.
    virtual void setSampleRate(float rate) { sampleRate = rate; }

    virtual void coefficientsUpdated() {}

    virtual void reset() = 0;

    // out[i] = processSample(in[i]) in order; in and out may be the same buffer.
    virtual void processBlock(const T* in, T* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    virtual T processSample(T x) = 0;

    virtual void getImpulseResponse(T* out, int n, float rate) = 0;

    // Listeners are not owned; each is registered once.
    void addListener(CoefficentsChangeListener* listener)
    {
        if (listener != nullptr && listeners.indexOf(listener) < 0)
            listeners.add(listener);
    }

    void removeListener(CoefficentsChangeListener* listener) { listeners.removeFirstOccurrence(listener); }

    int getNumListeners() const { return listeners.size(); }

protected:
    // For subclasses: tells every listener about new coefficients.
    void notifyCoefficientsChanged(const T* analogNumerator, const T* analogDenominator, const T* digitalNumerator,
                                   const T* digitalDenominator, int order)
    {
        for (int i = 0; i < listeners.size(); ++i)
            if (CoefficentsChangeListener* l = listeners.get(i))
                l->coefficientsChanged(this, analogNumerator, analogDenominator, digitalNumerator, digitalDenominator,
                                       order);
    }

    // The same, with the arguments in the order the shared filter template
    // passes them.
    void tellCoefficientListeners(const T* analogDenominator, const T* analogNumerator, const T* digitalDenominator,
                                  const T* digitalNumerator, int order)
    {
        notifyCoefficientsChanged(analogNumerator, analogDenominator, digitalNumerator, digitalDenominator, order);
    }

    PointersArray<CoefficentsChangeListener> listeners;
    float sampleRate;
};

} // namespace Pyrix
