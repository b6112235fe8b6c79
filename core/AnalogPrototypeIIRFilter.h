#pragma once

// The IIR filter of fixed order N defined by an analog transfer function,
// shared by the DSP building blocks' and the circuit library's filters: the
// analog numerator and denominator (ascending powers of s) are turned into
// digital ones (ascending powers of z^-1) by the bilinear transform whenever
// the sample rate changes, and the structure S (a transposed direct form II,
// or another realisation with the same interface) runs them per sample in
// type T.
//
// Base is the library's filter base: it keeps the sample rate and declares
// reset, processSample, processBlock and getImpulseResponse as virtual; it
// offers tellCoefficientListeners(analogDen, analogNum, digitalDen,
// digitalNum, order), which tells its listeners in the library's own way.

#include "core/BilinearTransform.h"

namespace Pyrix
{

template <class Base, typename T, int N, template <typename> class S>
class AnalogPrototypeIIRFilter : public Base
{
public:
    using Structure = S<T>;

    // Analog and digital coefficients 0 until an owner writes the analog ones
    // and calls updateDigitalCoefficients; zero state.
    explicit AnalogPrototypeIIRFilter(float rate) : Base(rate), structure(N) {}

    // Digital coefficients from the analog ones at the current rate, then
    // every listener is told. The state is kept.
    void updateDigitalCoefficients()
    {
        bilinearTransformInto<N + 1>(this->getSampleRate(), analogDenominator, analogNumerator, digitalDenominator,
                                     digitalNumerator, N);
        this->tellCoefficientListeners(analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, N);
    }

    // The same rate (exactly) changes nothing; any other value, NaN included,
    // is stored and the digital coefficients are computed again. The state is
    // kept. Call it only while no sample is being processed.
    void setSampleRate(float rate) override
    {
        if (rate == this->getSampleRate())
            return;
        Base::setSampleRate(rate);
        updateDigitalCoefficients();
    }

    // Restores the structure's initial state (zero unless set).
    void reset() override { structure.reset(); }

    // The state the filter settles in for the constant input x, where the
    // realisation can set it; otherwise a reset.
    void setSteadyState(T x)
    {
        if constexpr (requires(Structure & s) {
                          s.template setSteadyState<N>(x, digitalNumerator, digitalDenominator);
                      })
            structure.template setSteadyState<N>(x, digitalNumerator, digitalDenominator);
        else
            structure.reset();
    }

    T processSample(T x) override { return step(structure, x, digitalNumerator, digitalDenominator); }

    // out[i] = processSample(in[i]); in may be out. Through the
    // realisation's block recursion of order N where it has one.
    void processBlock(const T* in, T* out, int n) override
    {
        if constexpr (requires(Structure & s) {
                          s.template processBlock<N>(in, out, n, digitalNumerator, digitalDenominator);
                      })
        {
            structure.template processBlock<N>(in, out, n, digitalNumerator, digitalDenominator);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                out[i] = step(structure, in[i], digitalNumerator, digitalDenominator);
        }
    }

    // The first n samples (n >= 1) of the impulse response at rate, from a
    // zero state; the filter's own state, rate and coefficients stay as they
    // are and no listener is told. Allocates: not for the audio thread.
    void getImpulseResponse(T* out, int n, float rate) override
    {
        if (out == nullptr || n < 1)
            return;
        Structure scratch(N);
        T otherNumerator[N + 1];
        T otherDenominator[N + 1];
        const T* b = digitalNumerator;
        const T* a = digitalDenominator;
        if (!(rate == this->getSampleRate()))
        {
            bilinearTransformInto<N + 1>(rate, analogDenominator, analogNumerator, otherDenominator, otherNumerator, N);
            b = otherNumerator;
            a = otherDenominator;
        }
        out[0] = step(scratch, T(1), b, a);
        for (int i = 1; i < n; ++i)
            out[i] = step(scratch, T(0), b, a);
    }

    // Coefficient arrays: entry i multiplies s^i (analog) or z^-i (digital).
    T analogDenominator[N + 1] = {};
    T analogNumerator[N + 1] = {};
    T digitalDenominator[N + 1] = {};
    T digitalNumerator[N + 1] = {};
    Structure structure;

private:
    // One sample of the realisation: its fixed-order recursion where it has
    // one, else its recursion of the order given at construction.
    static T step(Structure& s, T x, const T* b, const T* a)
    {
        if constexpr (requires { s.template process<N>(x, b, a); })
            return s.template process<N>(x, b, a);
        else
            return s.process(x, b, a);
    }
};

} // namespace Pyrix
