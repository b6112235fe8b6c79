#pragma once

// The JCM800's tube-stage component values (volts, ohms, farads).
// The model builds its stages from these, and the tests and benchmarks that
// build a stage of this model use them too.

#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{
namespace Jcm800Components
{
// The first triode, solved per sample (bypassed cathode).
inline TriodeComponents inputTriode()
{
    TriodeComponents input;
    input.supplyVoltage = 334.0;
    input.gridResistance = 68000.0;
    input.plateLoadResistance = 100000.0;
    input.cathodeResistance = 2700.0;
    input.plateOutputLoad = 1470000.0;
    input.cathodeOutputLoad = 1e12;
    input.couplingCapacitance = 2.2e-8;
    input.cathodeBypassCapacitance = 6.8e-7;
    return input;
}

// The second stage (unbypassed common cathode, plate output).
inline TriodeComponents secondTriode()
{
    TriodeComponents second;
    second.supplyVoltage = 334.0;
    second.gridResistance = 235000.0;
    second.plateLoadResistance = 100000.0;
    second.cathodeResistance = 10000.0;
    second.plateOutputLoad = 940000.0;
    second.cathodeOutputLoad = 1e12;
    second.couplingCapacitance = 2.2e-8;
    return second;
}

// The gain triode driving the cathode follower.
inline CoupledTriodeComponents cathodeFollowerTriodes()
{
    CoupledTriodeComponents coupled;
    TriodeComponents& gain = coupled.gainTriode;
    gain.supplyVoltage = 348.0;
    gain.gridResistance = 235000.0;
    gain.plateLoadResistance = 100000.0;
    gain.cathodeResistance = 820.0;
    gain.plateOutputLoad = 10000000.0;
    gain.cathodeOutputLoad = 1e12;
    TriodeComponents& follower = coupled.cathodeFollower;
    follower.supplyVoltage = 348.0;
    follower.gridResistance = 100000.0;
    follower.plateLoadResistance = 0.0;
    follower.cathodeResistance = 100000.0;
    follower.plateOutputLoad = 1e12;
    follower.cathodeOutputLoad = 50000.0;
    follower.cathodeBypassCapacitance = 1e-5;
    return coupled;
}
} // namespace Jcm800Components
} // namespace PyrixLib
