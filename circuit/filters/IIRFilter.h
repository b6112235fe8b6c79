#pragma once

#include <type_traits>

#include "circuit/filters/BaseIIRFilter.h"
#include "circuit/filters/BilinearTransform.h"
#include "circuit/filters/DFI.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// A fixed-order IIR filter that keeps an analog transfer function (ascending
// powers of s) and its bilinear transform at the current rate (ascending
// powers of z^-1), and runs the digital one in the realisation S (TDFII or
// DFI). The analog pair is set by the circuit class that derives from it.
template <class T, int N, template <class> class S, int K>
class IIRFilter : public BaseIIRFilter<T>
{
    static_assert(std::is_same_v<T, double>, "circuit filters work in double");
    static_assert(N >= 1 && N <= kMaximumBilinearTransformOrder, "order out of range");

public:
    static constexpr int kOrder = N;
    using Structure = S<T>;

    explicit IIRFilter(float rate) : BaseIIRFilter<T>(rate), structure(N) {}

    // Digital coefficients from the analog ones at the current rate, then the
    // listeners are told. The filter's state stays as it is.
    void updateDigitalCoefficients()
    {
        applyBilinearTransformOfOrder<N>(this->getSampleRate(), analogDenominator, analogNumerator,
                                         digitalDenominator, digitalNumerator);
        for (int i = 0; i < this->listeners.size(); ++i)
            this->listeners.get(i)->coefficientsChanged(this, analogDenominator, analogNumerator, digitalDenominator,
                                                        digitalNumerator, N);
    }

    // A new rate re-digitises; the same rate (exactly) changes nothing.
    void setSampleRate(float rate) override
    {
        if (rate == this->getSampleRate())
            return;
        BaseIIRFilter<T>::setSampleRate(rate);
        updateDigitalCoefficients();
    }

    void reset() override { structure.reset(); }

    // The state the filter settles in for the constant input x, where the
    // realisation can set it (TDFII); otherwise a reset.
    void setSteadyState(T x)
    {
        if constexpr (requires(Structure& s) { s.template setSteadyState<N>(x, digitalNumerator, digitalDenominator); })
            structure.template setSteadyState<N>(x, digitalNumerator, digitalDenominator);
        else
            structure.reset();
    }

    T processSample(T x) override
    {
        return structure.template process<N>(x, digitalNumerator, digitalDenominator);
    }

    void processBlock(const T* in, T* out, int n) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = structure.template process<N>(in[i], digitalNumerator, digitalDenominator);
    }

    void getImpulseResponse(T* out, int n, float rate) override
    {
        if (out == nullptr || n <= 0)
            return;

        Structure scratch(N);
        const T* b = digitalNumerator;
        const T* a = digitalDenominator;
        T otherNumerator[N + 1];
        T otherDenominator[N + 1];
        if (!(rate == this->getSampleRate()))
        {
            applyBilinearTransformOfOrder<N>(rate, analogDenominator, analogNumerator, otherDenominator,
                                             otherNumerator);
            b = otherNumerator;
            a = otherDenominator;
        }
        out[0] = scratch.template process<N>(T(1), b, a);
        for (int i = 1; i < n; ++i)
            out[i] = scratch.template process<N>(T(0), b, a);
    }

    T analogDenominator[N + 1] = {};
    T analogNumerator[N + 1] = {};
    T digitalDenominator[N + 1] = {};
    T digitalNumerator[N + 1] = {};
    Structure structure;
};
} // namespace PyrixLib
