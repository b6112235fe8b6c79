#pragma once

// A digital IIR filter of fixed order N defined by an analog transfer
// function: the analog numerator and denominator (ascending powers of s) are
// turned into digital ones (ascending powers of z^-1) by the bilinear
// transform whenever the sample rate changes, and the structure S (a
// transposed direct form II) runs them per sample in type T.

#include "dsp/BaseIIRFilter.h"
#include "dsp/BilinearTransform.h"
#include "dsp/TDFII.h"

namespace Pyrix
{

template <typename T, int N, template <typename> class S, int K>
class IIRFilter : public BaseIIRFilter<T>
{
    static_assert(N >= 1 && N <= maxBilinearTransformOrder, "the bilinear transform takes orders 1 to 4");

public:
    static constexpr int order = N;

    // Analog and digital coefficients 0 until an owner writes the analog ones
    // and calls updateDigitalCoefficients; zero state.
    explicit IIRFilter(float rate) : BaseIIRFilter<T>(rate), structure(N) {}

    ~IIRFilter() override = default;

    // Digital coefficients from the analog ones at the current rate, then
    // every listener is told, in registration order. The state is kept.
    void updateDigitalCoefficients()
    {
        bilinearTransform(this->getSampleRate(), analogDenominator, analogNumerator, digitalDenominator,
                          digitalNumerator, N);
        this->notifyCoefficientsChanged(analogNumerator, analogDenominator, digitalNumerator, digitalDenominator, N);
    }

    // The same rate (exactly) changes nothing; any other value, NaN included,
    // is stored and the digital coefficients are computed again. The state
    // is kept. Call it only while no sample is being processed.
    void setSampleRate(float rate) override
    {
        if (rate == this->sampleRate)
            return;
        this->sampleRate = rate;
        updateDigitalCoefficients();
    }

    // Restores the structure's initial state (zero unless set).
    void reset() override { structure.reset(); }

    T processSample(T x) override { return structure.process(x, digitalNumerator, digitalDenominator); }

    void processBlock(const T* in, T* out, int n) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = structure.process(in[i], digitalNumerator, digitalDenominator);
    }

    // The first n samples (n >= 1) of the impulse response at rate, from a
    // zero state; the filter's own state, rate and coefficients stay as they
    // are and no listener is told. Allocates: not for the audio thread.
    void getImpulseResponse(T* out, int n, float rate) override
    {
        if (n < 1)
            return;
        S<T> scratch(N);
        T a[N + 1];
        T b[N + 1];
        const T* den = digitalDenominator;
        const T* num = digitalNumerator;
        if (!(rate == this->sampleRate))
        {
            bilinearTransform(rate, analogDenominator, analogNumerator, a, b, N);
            den = a;
            num = b;
        }
        out[0] = scratch.process(static_cast<T>(1), num, den);
        for (int i = 1; i < n; ++i)
            out[i] = scratch.process(static_cast<T>(0), num, den);
    }

    // Coefficient arrays: entry i multiplies s^i (analog) or z^-i (digital).
    T analogDenominator[N + 1] = {};
    T analogNumerator[N + 1] = {};
    T digitalDenominator[N + 1] = {};
    T digitalNumerator[N + 1] = {};
    S<T> structure;
};

} // namespace Pyrix
