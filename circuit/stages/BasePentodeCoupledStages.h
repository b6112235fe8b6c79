#pragma once

#include "circuit/stages/OnePoleHighPassFilter.h"
#include "circuit/stages/PentodeStageComponents.h"

namespace PyrixLib
{

// Base of a pair of power pentodes: both component sets and the pair's output
// coupling filter (10 Hz).
class BasePentodeCoupledStages
{
public:
    virtual ~BasePentodeCoupledStages() = default;
    virtual void setSampleRate(double rate);
    virtual void reset();
    // The filter's present state becomes the one that reset() restores.
    virtual void latchState() { outputFilter.latchState(); }

    const PentodeStageComponents& getComponents() const { return components; }
    const OnePoleHighPassFilter& getOutputFilter() const { return outputFilter; }

    BasePentodeCoupledStages(const BasePentodeCoupledStages&) = delete;
    BasePentodeCoupledStages& operator=(const BasePentodeCoupledStages&) = delete;

protected:
    BasePentodeCoupledStages(const PentodeStageComponents& components, double sampleRate);

    virtual void onReset() {}

    double sampleRate;
    double samplePeriod;
    PentodeStageComponents components;
    OnePoleHighPassFilter outputFilter;
};

} // namespace PyrixLib
