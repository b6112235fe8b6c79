#pragma once

namespace PyrixLib
{

// Component values of one power pentode's circuit (volts, ohms, farads).
// Every field starts at 0, so values a model leaves unset are defined.
struct PentodeTubeComponents
{
    double plateSupplyVoltage = 0.0;
    double screenSupplyVoltage = 0.0;
    double gridResistance = 0.0; // from the stage input to the control grid
    double screenResistance = 0.0;
    double plateLoadResistance = 0.0;
    double cathodeResistance = 0.0;
    double plateOutputLoad = 0.0;   // to the quiescent plate voltage; 1e50 = none
    double cathodeOutputLoad = 0.0; // to the quiescent cathode voltage; 1e50 = none
    double extraGridPlateCapacitance = 0.0;
    double reserved10 = 0.0; // stored, not read by the stages
    double reserved11 = 0.0; // stored, not read by the stages
};

// The two tubes of a push-pull pair: tube A, then tube B.
struct PentodeStageComponents
{
    PentodeTubeComponents tubeA;
    PentodeTubeComponents tubeB;
};

} // namespace PyrixLib
