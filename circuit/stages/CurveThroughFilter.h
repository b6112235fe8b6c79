#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/stages/OnePoleHighPassFilter.h"

namespace PyrixLib
{

// The block loop of the stages whose output is a static curve through their
// output coupling filter: x[i] = filter(curve(x[i])) * compensation in
// place, as their processSample does sample by sample. The curve and the
// filter run from locals, so the filter's recursion stays in registers
// instead of being stored and reloaded around every output sample.
inline void runCurveThroughFilter(const TransferCurve& curve, OnePoleHighPassFilter& outputFilter,
                                  double compensation, double* x, int n)
{
    const TransferCurve::Lookup lookup = curve.getLookup();
    OnePoleHighPassFilter filter = outputFilter;
    for (int i = 0; i < n; ++i)
        x[i] = filter.processSample(lookup.evaluate(x[i])) * compensation;
    outputFilter = filter;
}

} // namespace PyrixLib
