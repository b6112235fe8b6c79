#pragma once

// The Super Reverb's tube-stage component values (volts, ohms, farads).
// The model builds its stages from these, and the tests and benchmarks that
// build a stage of this model use them too.

#include "circuit/stages/PentodeStageComponents.h"
#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{
namespace SuperReverbComponents
{
inline TriodeComponents inputTriode()
{
    TriodeComponents c;
    c.supplyVoltage = 410.0;
    c.gridResistance = 68000.0;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = 1500.0;
    c.plateOutputLoad = 100000.0;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 1e-6;
    c.cathodeBypassCapacitance = 2.5e-5;
    return c;
}

inline TriodeComponents secondTriode()
{
    TriodeComponents c;
    c.supplyVoltage = 410.0;
    c.gridResistance = 120000.0;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = 820.0;
    c.plateOutputLoad = 440000.0;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 4.7e-8;
    c.cathodeBypassCapacitance = 2.5e-5;
    return c;
}

inline PentodeStageComponents powerTubes()
{
    PentodeTubeComponents tube;
    tube.plateSupplyVoltage = 465.0;
    tube.screenSupplyVoltage = 460.0;
    tube.gridResistance = 1500.0;
    tube.screenResistance = 470.0;
    tube.plateLoadResistance = 2200.0;
    tube.cathodeResistance = 1.0;
    tube.plateOutputLoad = 1e50;
    tube.cathodeOutputLoad = 1e50;
    return {tube, tube};
}
} // namespace SuperReverbComponents
} // namespace PyrixLib
