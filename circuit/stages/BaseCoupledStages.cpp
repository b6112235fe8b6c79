/*
 * Unpacks two triode component sets into parallel arrays with their reciprocals and sets up the 10
 * Hz output filter. The resting point is not solved here: a derived constructor has to fill
 * operatingPoint and state, and reset() later copies the first over the second.
 */
#include "circuit/stages/BaseCoupledStages.h"

namespace PyrixLib
{

BaseCoupledStages::BaseCoupledStages(const TriodeDefinition* triode, const CoupledTriodeComponents& components,
                                     double rate)
    : sampleRate(rate), samplePeriod(1.0 / rate), definition(triode), outputFilter(1.0, 44100.0)
{
    // This order fixes the meaning of each index: 0 is the gain triode, 1 the follower.
    const TriodeComponents* blocks[2] = {&components.gainTriode, &components.cathodeFollower};
    for (int i = 0; i < 2; ++i)
    {
        const TriodeComponents& c = *blocks[i];
        supplyVoltage[i] = c.supplyVoltage;
        gridResistance[i] = c.gridResistance;
        // Reciprocals let solvers multiply by conductances; a zero component would make one
        // infinite.
        inverseGridResistance[i] = 1.0 / c.gridResistance;
        plateLoadResistance[i] = c.plateLoadResistance;
        inversePlateLoadResistance[i] = 1.0 / c.plateLoadResistance;
        cathodeResistance[i] = c.cathodeResistance;
        inverseCathodeResistance[i] = 1.0 / c.cathodeResistance;
        plateOutputLoad[i] = c.plateOutputLoad;
        inversePlateOutputLoad[i] = 1.0 / c.plateOutputLoad;
        cathodeOutputLoad[i] = c.cathodeOutputLoad;
        inverseCathodeOutputLoad[i] = 1.0 / c.cathodeOutputLoad;
        extraGridPlateCapacitance[i] = c.extraGridPlateCapacitance;
        inverseExtraGridPlateCapacitance[i] = 1.0 / c.extraGridPlateCapacitance;
        couplingCapacitance[i] = c.couplingCapacitance;
        inverseCouplingCapacitance[i] = 1.0 / c.couplingCapacitance;
        spare[i] = c.spare;
        inverseSpare[i] = 1.0 / c.spare;
    }
    outputFilter.setSampleRate(rate);
    outputFilter.setCutoffFrequency(10.0);
}

void BaseCoupledStages::reset()
{
    outputFilter.reset();
    state = operatingPoint;
    // Called last, so a derived class sees the state already back at rest.
    onReset();
}

void BaseCoupledStages::setSampleRate(double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
    // The filter holds its own rate and must be told of the change too.
    outputFilter.setSampleRate(rate);
}

} // namespace PyrixLib
