#pragma once

// A digital IIR filter of fixed order N defined by an analog transfer
// function: the analog numerator and denominator (ascending powers of s) are
// turned into digital ones (ascending powers of z^-1) by the bilinear
// transform whenever the sample rate changes, and the structure S (a
// transposed direct form II) runs them per sample in type T: the core
// library's filter template (shared with the circuit library) on this
// library's filter base.

#include "dsp/filters/BaseIIRFilter.h"
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/TDFII.h"
#include "core/AnalogPrototypeIIRFilter.h"

#include <type_traits>

namespace Pyrix
{

template <typename T, int N, template <typename> class S, int K>
class IIRFilter : public AnalogPrototypeIIRFilter<BaseIIRFilter<T>, T, N, S>
{
    static_assert(N >= 1 && N <= maxBilinearTransformOrder, "the bilinear transform takes orders 1 to 4");

public:
    static constexpr int order = N;

    // Analog and digital coefficients 0 until an owner writes the analog ones
    // and calls updateDigitalCoefficients; zero state.
    explicit IIRFilter(float rate) : AnalogPrototypeIIRFilter<BaseIIRFilter<T>, T, N, S>(rate) {}

    ~IIRFilter() override = default;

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
                    out[f][i] = static_cast<X>(filter.structure.process(
                        static_cast<T>(in[f][i]), filter.digitalNumerator, filter.digitalDenominator));
            }
        }
    }
};

} // namespace Pyrix
