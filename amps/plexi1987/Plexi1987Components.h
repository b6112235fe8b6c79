#pragma once

// The Plexi 1987's tube-stage component values (volts, ohms, farads).
// The model builds its stages from these, and the tests and benchmarks that
// build a stage of this model use them too.

#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/PentodeStageComponents.h"
#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{
namespace Plexi1987Components
{
// First triode of either path: the two differ only in the cathode network
// (820 Ohm with 320 uF normal, 2.7 kOhm with 0.68 uF bright).
inline TriodeComponents inputTriode(double cathodeResistance, double cathodeBypassCapacitance)
{
    TriodeComponents c;
    c.supplyVoltage = 225.0;
    c.gridResistance = 68000.0;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = cathodeResistance;
    c.plateOutputLoad = 1000000.0;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 1e-7;
    c.cathodeBypassCapacitance = cathodeBypassCapacitance;
    return c;
}

inline CoupledTriodeComponents cathodeFollowerTriodes()
{
    CoupledTriodeComponents c;
    c.gainTriode.supplyVoltage = 229.0;
    c.gainTriode.gridResistance = 100000.0;
    c.gainTriode.plateLoadResistance = 100000.0;
    c.gainTriode.cathodeResistance = 820.0;
    c.gainTriode.plateOutputLoad = 10000000.0;
    c.gainTriode.cathodeOutputLoad = 1e12;
    c.gainTriode.cathodeBypassCapacitance = 6.8e-7;
    c.cathodeFollower.supplyVoltage = 229.0;
    c.cathodeFollower.gridResistance = 100000.0;
    c.cathodeFollower.plateLoadResistance = 0.0;
    c.cathodeFollower.cathodeResistance = 100000.0;
    c.cathodeFollower.plateOutputLoad = 1e12;
    c.cathodeFollower.cathodeOutputLoad = 50000.0;
    c.cathodeFollower.cathodeBypassCapacitance = 1e-5;
    return c;
}

inline PentodeStageComponents powerTubes()
{
    PentodeTubeComponents tube;
    tube.plateSupplyVoltage = 450.0;
    tube.screenSupplyVoltage = 445.0;
    tube.gridResistance = 5600.0;
    tube.screenResistance = 1000.0;
    tube.plateLoadResistance = 2200.0;
    tube.cathodeResistance = 1.0;
    tube.plateOutputLoad = 1e50;
    tube.cathodeOutputLoad = 1e50;
    tube.extraGridPlateCapacitance = 0.0;
    return {tube, tube};
}
} // namespace Plexi1987Components
} // namespace PyrixLib
