#pragma once

namespace PyrixLib
{

// Two triodes sharing one bypassed cathode resistor: the driven triode's
// values (as in TriodeComponents, up to the bypass capacitor), then the second
// triode's plate circuit.
struct SharedCathodePairComponents
{
    double supplyVoltage = 0.0;
    double gridResistance = 0.0;
    double plateLoadResistance = 0.0;
    double cathodeResistance = 0.0;
    double plateOutputLoad = 0.0;
    double cathodeOutputLoad = 0.0;
    double extraGridPlateCapacitance = 0.0;
    double couplingCapacitance = 0.0;
    double spare = 0.0;
    double cathodeBypassCapacitance = 0.0;
    double secondSupplyVoltage = 0.0;
    double secondPlateLoadResistance = 0.0;
    double secondOutputLoad = 0.0;
    double secondCouplingCapacitance = 0.0;
};

} // namespace PyrixLib
