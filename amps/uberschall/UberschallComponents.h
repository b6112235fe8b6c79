#pragma once

// The Uberschall's tube-stage component values (volts, ohms, farads).
// The model builds its stages from these, and the tests and benchmarks that
// build a stage of this model use them too.

#include "circuit/stages/CathodyneComponents.h"
#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/PentodeStageComponents.h"
#include "circuit/stages/TriodeComponents.h"

#include <initializer_list>

namespace PyrixLib
{
namespace UberschallComponents
{
// The input triode, shared by both channels (fully bypassed cathode).
inline TriodeComponents inputTriode()
{
    TriodeComponents input;
    input.supplyVoltage = 309.0;
    input.gridResistance = 73000.0;
    input.plateLoadResistance = 180000.0;
    input.cathodeResistance = 1800.0;
    input.plateOutputLoad = 500000.0;
    input.cathodeOutputLoad = 1e12;
    input.extraGridPlateCapacitance = 2.2e-11;
    input.couplingCapacitance = 2.2e-8;
    input.cathodeBypassCapacitance = 4.7e-6;
    return input;
}

// The lead channel's second triode; its grid sees the input triode's output
// impedance and the 68 kOhm series resistor.
inline TriodeComponents leadTriode2(double sourceImpedance)
{
    TriodeComponents lead2;
    lead2.supplyVoltage = 309.0;
    lead2.gridResistance = sourceImpedance + 68000.0;
    lead2.plateLoadResistance = 100000.0;
    lead2.cathodeResistance = 2400.0;
    lead2.plateOutputLoad = 274513.2743362832;
    lead2.cathodeOutputLoad = 1e12;
    lead2.couplingCapacitance = 2.2e-8;
    lead2.cathodeBypassCapacitance = 4.7e-7;
    return lead2;
}

// The lead channel's third triode (half-bypassed cathode), driven by the
// second.
inline TriodeComponents leadTriode3(double sourceImpedance)
{
    TriodeComponents lead3;
    lead3.supplyVoltage = 309.0;
    lead3.gridResistance = sourceImpedance;
    lead3.plateLoadResistance = 100000.0;
    lead3.cathodeResistance = 3000.0;
    lead3.plateOutputLoad = 470000.0;
    lead3.cathodeOutputLoad = 1e12;
    lead3.couplingCapacitance = 2.2e-8;
    lead3.cathodeBypassCapacitance = 2.2e-6;
    lead3.bypassedCathodeResistance = 1500.0;
    lead3.unbypassedCathodeResistance = 1500.0;
    return lead3;
}

// The lead channel's gain triode driving the cathode follower.
inline CoupledTriodeComponents leadCathodeFollower()
{
    CoupledTriodeComponents follower;
    follower.gainTriode.supplyVoltage = 323.0;
    follower.gainTriode.gridResistance = 470000.0;
    follower.gainTriode.plateLoadResistance = 100000.0;
    follower.gainTriode.cathodeResistance = 820.0;
    follower.gainTriode.plateOutputLoad = 999999999.0;
    follower.gainTriode.cathodeOutputLoad = 1e12;
    follower.cathodeFollower.supplyVoltage = 323.0;
    follower.cathodeFollower.gridResistance = 100000.0;
    follower.cathodeFollower.plateLoadResistance = 0.0;
    follower.cathodeFollower.cathodeResistance = 100000.0;
    follower.cathodeFollower.plateOutputLoad = 1e12;
    follower.cathodeFollower.cathodeOutputLoad = 45000.0;
    return follower;
}

// The cathodyne phase inverter.
inline CathodyneComponents phaseInverter()
{
    CathodyneComponents inverter;
    inverter.supplyVoltage = 383.0;
    inverter.gridResistance = 10000.0;
    inverter.gridLeakResistance = 1e6;
    inverter.plateLoadResistance = 22000.0;
    inverter.biasResistance = 470.0;
    inverter.cathodeLoadResistance = 22000.0;
    inverter.plateOutputLoad = 100000.0;
    inverter.cathodeOutputLoad = 1e12;
    inverter.junctionOutputLoad = 1e12;
    inverter.extraGridPlateCapacitance = 0.0;
    return inverter;
}

// The clean channel's second triode, driven by the input triode.
inline TriodeComponents cleanTriode2(double sourceImpedance)
{
    TriodeComponents clean2;
    clean2.supplyVoltage = 383.0;
    clean2.gridResistance = sourceImpedance;
    clean2.plateLoadResistance = 180000.0;
    clean2.cathodeResistance = 1500.0;
    clean2.plateOutputLoad = 112500.0;
    clean2.cathodeOutputLoad = 1e12;
    clean2.cathodeBypassCapacitance = 1e-5;
    return clean2;
}

// The push-pull power pentodes (both tubes alike).
inline PentodeStageComponents powerTubes()
{
    PentodeStageComponents power;
    for (PentodeTubeComponents* tube : {&power.tubeA, &power.tubeB})
    {
        tube->plateSupplyVoltage = 525.0;
        tube->screenSupplyVoltage = 510.0;
        tube->gridResistance = 4700.0;
        tube->screenResistance = 1500.0;
        tube->plateLoadResistance = 2200.0;
        tube->cathodeResistance = 1.0;
        tube->plateOutputLoad = 1e50;
        tube->cathodeOutputLoad = 1e50;
        tube->extraGridPlateCapacitance = 0.0;
        tube->reserved10 = 1e-5;
        tube->reserved11 = 0.0;
    }
    return power;
}
} // namespace UberschallComponents
} // namespace PyrixLib
