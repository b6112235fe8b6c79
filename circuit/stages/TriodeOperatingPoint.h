#pragma once

namespace PyrixLib
{

// Node voltages (V to ground) and currents (A) of one triode.
struct TriodeOperatingPoint
{
    double gridVoltage = 0.0;
    double cathodeVoltage = 0.0;
    double plateVoltage = 0.0;
    double plateCurrent = 0.0;
    double gridCurrent = 0.0;
};

} // namespace PyrixLib
