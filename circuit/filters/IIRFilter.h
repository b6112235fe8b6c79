#pragma once

#include <type_traits>

#include "circuit/filters/BaseIIRFilter.h"
#include "circuit/filters/BilinearTransform.h"
#include "circuit/filters/DFI.h"
#include "circuit/filters/TDFII.h"
#include "core/AnalogPrototypeIIRFilter.h"

namespace PyrixLib
{
// A fixed-order IIR filter that keeps an analog transfer function (ascending
// powers of s) and its bilinear transform at the current rate (ascending
// powers of z^-1), and runs the digital one in the realisation S (TDFII or
// DFI). The analog pair is set by the circuit class that derives from it.
// The core library's filter template (shared with the DSP building blocks)
// on the circuit library's filter base.
template <class T, int N, template <class> class S, int K>
class IIRFilter : public Pyrix::AnalogPrototypeIIRFilter<BaseIIRFilter<T>, T, N, S>
{
    static_assert(std::is_same_v<T, double>, "circuit filters work in double");
    static_assert(N >= 1 && N <= kMaximumBilinearTransformOrder, "order out of range");

public:
    static constexpr int kOrder = N;

    explicit IIRFilter(float rate) : Pyrix::AnalogPrototypeIIRFilter<BaseIIRFilter<T>, T, N, S>(rate) {}
};
} // namespace PyrixLib
