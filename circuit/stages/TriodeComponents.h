#pragma once

namespace PyrixLib
{

// Component values of a single-triode stage (ohms, farads, volts). Single
// stages read the first nine values, the bypassed stages ten, the
// half-bypassed stage twelve.
struct TriodeComponents
{
    double supplyVoltage = 0.0;
    double gridResistance = 0.0; // source impedance plus series resistor
    double plateLoadResistance = 0.0;
    double cathodeResistance = 0.0; // half-bypassed stage: both parts
    double plateOutputLoad = 0.0;   // driven through the coupling capacitor
    double cathodeOutputLoad = 0.0; // 1e12 where nothing is connected
    double extraGridPlateCapacitance = 0.0;
    double couplingCapacitance = 0.0;
    double spare = 0.0;
    double cathodeBypassCapacitance = 0.0;
    double bypassedCathodeResistance = 0.0;
    double unbypassedCathodeResistance = 0.0;
};

} // namespace PyrixLib
