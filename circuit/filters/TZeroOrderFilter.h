#pragma once

#include "circuit/filters/TBaseFilter.h"

namespace PyrixLib
{
// A pure gain: y = b0 x.
template <class T>
class TZeroOrderFilter : public TBaseFilter<T>
{
public:
    TZeroOrderFilter() : TBaseFilter<T>(0, -1) {}

    double getMaximumGain() const override { return static_cast<double>(this->digitalNumerator[0]); }

    T processSample(T x) override { return this->digitalNumerator[0] * x; }
};
} // namespace PyrixLib
