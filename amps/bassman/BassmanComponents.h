#pragma once

// The Bassman's tube-stage component values (volts, ohms, farads).
// The model builds its stages from these, and the tests and benchmarks that
// build a stage of this model use them too.

#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/SharedCathodePairComponents.h"
#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{
namespace BassmanComponents
{
// The first tube: two triodes with a shared bypassed cathode.
inline SharedCathodePairComponents inputPair()
{
    SharedCathodePairComponents input;
    input.supplyVoltage = 325.0;
    input.gridResistance = 68000.0;
    input.plateLoadResistance = 100000.0;
    input.cathodeResistance = 820.0;
    input.plateOutputLoad = 1000000.0;
    input.cathodeOutputLoad = 1e12;
    input.extraGridPlateCapacitance = 0.0;
    input.couplingCapacitance = 1e-6;
    input.spare = 0.0;
    input.cathodeBypassCapacitance = 2.5e-4;
    input.secondSupplyVoltage = 325.0;
    input.secondPlateLoadResistance = 100000.0;
    input.secondOutputLoad = 1000000.0;
    input.secondCouplingCapacitance = 1e-6;
    return input;
}

// The gain triode driving the cathode follower; its grid sees the first
// stage's output resistance and the 270 kOhm series resistor.
inline CoupledTriodeComponents cathodeFollowerTriodes(double firstStageOutputResistance)
{
    CoupledTriodeComponents coupled;
    TriodeComponents& gain = coupled.gainTriode;
    gain.supplyVoltage = 325.0;
    gain.gridResistance = firstStageOutputResistance + 270000.0;
    gain.plateLoadResistance = 100000.0;
    gain.cathodeResistance = 820.0;
    gain.plateOutputLoad = 10000000.0;
    gain.cathodeOutputLoad = 1e12;
    TriodeComponents& follower = coupled.cathodeFollower;
    follower.supplyVoltage = 325.0;
    follower.gridResistance = 100000.0;
    follower.plateLoadResistance = 0.0;
    follower.cathodeResistance = 100000.0;
    follower.plateOutputLoad = 1e12;
    follower.cathodeOutputLoad = 60000.0;
    follower.cathodeBypassCapacitance = 1e-5;
    return coupled;
}
} // namespace BassmanComponents
} // namespace PyrixLib
