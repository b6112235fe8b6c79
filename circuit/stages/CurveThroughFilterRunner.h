#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/stages/OnePoleHighPassFilter.h"

namespace PyrixLib
{

// The block runner (see runStage) of the stages whose output is a static
// curve through their output coupling filter: process(x) is
// filter(curve(x)) * compensation, as their processSample, with the curve and
// the filter held here, in registers, so that the filter's recursion is not
// stored and reloaded around every sample. A runner built without a curve
// outputs 0 and leaves the filter as it is. finish() hands the filter state
// back to the stage.
class CurveThroughFilterRunner
{
public:
    CurveThroughFilterRunner(const TransferCurve* curve, OnePoleHighPassFilter& outputFilter, double compensation)
        : target(outputFilter), filter(outputFilter), lookup(TransferCurve::lookupOf(curve)), silent(curve == nullptr),
          loadCompensation(compensation)
    {}

    [[gnu::always_inline]] double process(double x)
    {
        if (silent)
            return 0.0;
        return filter.processSample(lookup.evaluate(x)) * loadCompensation;
    }

    void finish() { target = filter; }

private:
    OnePoleHighPassFilter& target;
    OnePoleHighPassFilter filter;
    const TransferCurve::Lookup lookup;
    const bool silent;
    const double loadCompensation;
};

} // namespace PyrixLib
