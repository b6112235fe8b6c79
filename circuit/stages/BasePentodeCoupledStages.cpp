/*
 * Stores the components of a pentode pair and keeps its output filter in step with the sample
 * rate; reset() restores the filter before calling the derived class's hook.
 */
#include "circuit/stages/BasePentodeCoupledStages.h"

namespace PyrixLib
{

BasePentodeCoupledStages::BasePentodeCoupledStages(const PentodeStageComponents& c, double rate)
    : sampleRate(rate), samplePeriod(1.0 / rate), components(c), outputFilter(1.0, 44100.0)
{
    outputFilter.setSampleRate(rate);
    outputFilter.setCutoffFrequency(10.0);
}

void BasePentodeCoupledStages::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
    outputFilter.setSampleRate(rate);
}

void BasePentodeCoupledStages::reset()
{
    outputFilter.reset();
    onReset();
}

} // namespace PyrixLib
