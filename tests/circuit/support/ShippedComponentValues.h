#pragma once

// Component values of shipped amp stages that both the circuit tests and the
// circuit benchmarks build. Header-only so the benchmarks need not link the
// test support.

#include "circuit/stages/SharedCathodePairComponents.h"
#include "circuit/stages/TriodeComponents.h"

namespace CircuitTest
{

// The Bassman's first tube: two triodes with a shared bypassed cathode.
inline PyrixLib::SharedCathodePairComponents bassmanInputPair()
{
    PyrixLib::SharedCathodePairComponents c;
    c.supplyVoltage = 325.0;
    c.gridResistance = 68000.0;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = 820.0;
    c.plateOutputLoad = 1e6;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 1e-6;
    c.cathodeBypassCapacitance = 2.5e-4;
    c.secondSupplyVoltage = 325.0;
    c.secondPlateLoadResistance = 100000.0;
    c.secondOutputLoad = 1e6;
    c.secondCouplingCapacitance = 1e-6;
    return c;
}

// The JCM800's second stage (unbypassed common cathode, plate output).
inline PyrixLib::TriodeComponents jcm800SecondStage()
{
    PyrixLib::TriodeComponents c;
    c.supplyVoltage = 334.0;
    c.gridResistance = 235000.0;
    c.plateLoadResistance = 100000.0;
    c.cathodeResistance = 10000.0;
    c.plateOutputLoad = 940000.0;
    c.cathodeOutputLoad = 1e12;
    c.couplingCapacitance = 2.2e-8;
    return c;
}

} // namespace CircuitTest
