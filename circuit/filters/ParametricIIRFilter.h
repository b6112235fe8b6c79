#pragma once

#include "circuit/filters/IIRFilter.h"

namespace PyrixLib
{
// An IIR filter whose analog coefficients follow P control values (pot and
// switch positions in 0..1). A circuit class implements
// computeAnalogCoefficients: it writes the analog numerator and denominator
// from the parameters and its constants, then calls updateDigitalCoefficients.
template <class T, int N, int P, template <class> class S, int K>
class ParametricIIRFilter : public IIRFilter<T, N, S, K>
{
    static_assert(P >= 1, "a parametric filter has at least one parameter");

public:
    static constexpr int kParameterCount = P;

    explicit ParametricIIRFilter(float rate) : IIRFilter<T, N, S, K>(rate)
    {
        for (int i = 0; i < P; ++i)
            parameters[i] = 0.5f;
    }

    // With recompute: onParameterChanged sees the old value still in place,
    // then the value is stored and the coefficients recomputed. Without, only
    // the value is stored. The index is not checked (0 .. P-1).
    virtual void setParameter(int index, float value, bool recompute)
    {
        if (recompute)
        {
            onParameterChanged(index, value);
            parameters[index] = value;
            computeAnalogCoefficients();
        }
        else
        {
            parameters[index] = value;
        }
    }

    // The stored control value index (0 .. P-1, not checked).
    float getParameter(int index) const { return parameters[index]; }

    virtual void onParameterChanged(int /*index*/, float /*value*/) {}
    virtual void computeAnalogCoefficients() {}

    float parameters[P];
};
} // namespace PyrixLib
