#pragma once

namespace PyrixLib
{

// Input (V at the far end of the grid resistance), node voltages (V to ground)
// and electrode currents (A) of one power pentode.
struct PentodeOperatingPoint
{
    double input = 0.0;
    double gridVoltage = 0.0;
    double cathodeVoltage = 0.0;
    double screenVoltage = 0.0;
    double plateVoltage = 0.0;
    double screenCurrent = 0.0;
    double plateCurrent = 0.0;
    double gridCurrent = 0.0;
};

} // namespace PyrixLib
