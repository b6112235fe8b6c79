#pragma once

// A digital IIR filter of fixed order N defined by an analog transfer
// function: the analog numerator and denominator (ascending powers of s) are
// turned into digital ones (ascending powers of z^-1) by the bilinear
// transform whenever the sample rate changes, and the structure S (a
// transposed direct form II) runs them per sample in type T.

#include "dsp/BaseIIRFilter.h"
#include "dsp/BilinearTransform.h"
#include "dsp/TDFII.h"

#include <type_traits>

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

    void processBlock(const T* in, T* out, int n) override { processSamples(in, out, n); }

    // n calls of processSample on samples of type X (converted to T and
    // back); in may be out.
    template <typename X>
    void processSamples(const X* in, X* out, int n)
    {
        IIRFilter* self[1] = {this};
        const X* x[1] = {in};
        X* y[1] = {out};
        processSamples<1>(self, x, y, n);
    }

    // The same for M filters, filter f running in[f] to out[f], in one loop:
    // the filters' recursions are independent, so they overlap instead of
    // running one after the other. The transposed direct form runs with its
    // state and coefficients in locals, with the arithmetic of TDFII::process.
    template <int M, typename X>
    static void processSamples(IIRFilter* const* filters, const X* const* in, X* const* out, int n)
    {
        if constexpr (std::is_same_v<S<T>, TDFII<T>>)
        {
            T b[M][N + 1], a[M][N + 1], s[M][N];
            for (int f = 0; f < M; ++f)
            {
                for (int k = 0; k <= N; ++k)
                {
                    b[f][k] = filters[f]->digitalNumerator[k];
                    a[f][k] = filters[f]->digitalDenominator[k];
                }
                const T* state = filters[f]->structure.getState();
                for (int k = 0; k < N; ++k)
                    s[f][k] = state[k];
            }
            for (int i = 0; i < n; ++i)
                for (int f = 0; f < M; ++f)
                {
                    const T x = static_cast<T>(in[f][i]);
                    const T y = b[f][0] * x + s[f][0];
                    for (int k = 1; k < N; ++k)
                        s[f][k - 1] = b[f][k] * x + s[f][k] - a[f][k] * y;
                    s[f][N - 1] = b[f][N] * x - a[f][N] * y;
                    out[f][i] = static_cast<X>(y);
                }
            for (int f = 0; f < M; ++f)
            {
                T* state = filters[f]->structure.getState();
                for (int k = 0; k < N; ++k)
                    state[k] = s[f][k];
            }
        }
        else
        {
            for (int f = 0; f < M; ++f)
            {
                IIRFilter& filter = *filters[f];
                for (int i = 0; i < n; ++i)
                    out[f][i] = static_cast<X>(filter.structure.process(static_cast<T>(in[f][i]),
                                                                        filter.digitalNumerator,
                                                                        filter.digitalDenominator));
            }
        }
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
