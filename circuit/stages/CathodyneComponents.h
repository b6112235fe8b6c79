#pragma once

namespace PyrixLib
{

// Component values of the split-load (cathodyne) phase inverter.
struct CathodyneComponents
{
    double supplyVoltage = 0.0;
    double gridResistance = 0.0;
    double gridLeakResistance = 0.0; // grid to the bias junction
    double plateLoadResistance = 0.0;
    double biasResistance = 0.0;        // cathode to the bias junction
    double cathodeLoadResistance = 0.0; // bias junction to ground
    double plateOutputLoad = 0.0;
    double cathodeOutputLoad = 0.0;
    double junctionOutputLoad = 0.0;
    double extraGridPlateCapacitance = 0.0;
    double spare10 = 0.0;
    double spare11 = 0.0;
    double spare12 = 0.0;
};

} // namespace PyrixLib
