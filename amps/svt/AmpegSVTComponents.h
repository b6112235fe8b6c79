#pragma once

// The SVT's tube-stage component values (volts, ohms, farads).
// The model builds its stages from these, and the tests and benchmarks that
// build a stage of this model use them too.

#include "circuit/stages/CathodyneComponents.h"
#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{
namespace AmpegSVTComponents
{
inline CoupledTriodeComponents inputStageComponents()
{
    CoupledTriodeComponents c;
    c.gainTriode.supplyVoltage = 367.0;
    c.gainTriode.gridResistance = 50e3;
    c.gainTriode.plateLoadResistance = 220e3;
    c.gainTriode.cathodeResistance = 3.3e3;
    c.gainTriode.plateOutputLoad = 10e6;
    c.gainTriode.cathodeOutputLoad = 1e12;
    c.cathodeFollower.supplyVoltage = 367.0;
    c.cathodeFollower.gridResistance = 220e3;
    c.cathodeFollower.plateLoadResistance = 0.0; // plate on the supply
    c.cathodeFollower.cathodeResistance = 47e3;
    c.cathodeFollower.plateOutputLoad = 1e12;
    c.cathodeFollower.cathodeOutputLoad = 100e3;
    return c;
}

inline TriodeComponents triodeStageComponents()
{
    TriodeComponents c;
    c.supplyVoltage = 367.0;
    c.gridResistance = 300e3;
    c.plateLoadResistance = 47e3;
    c.cathodeResistance = 1.5e3;
    c.plateOutputLoad = 500e3;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 1e-6;
    return c;
}

inline CathodyneComponents cathodyneComponents()
{
    CathodyneComponents c;
    c.supplyVoltage = 267.0;
    c.gridResistance = 100e3;
    c.gridLeakResistance = 1e6;
    c.plateLoadResistance = 100.0;
    c.biasResistance = 1e3;
    c.cathodeLoadResistance = 47e3;
    c.cathodeOutputLoad = 100e3;
    c.junctionOutputLoad = 10e6;
    c.plateOutputLoad = 10e6;
    c.spare10 = 1e-6;
    return c;
}
} // namespace AmpegSVTComponents
} // namespace PyrixLib
