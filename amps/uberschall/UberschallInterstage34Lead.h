#pragma once

#include "circuit/filters/IIRFilter.h"

namespace PyrixLib
{
// Fixed lead network between the third triode and the cathode-follower stage
// (order 3, no DC path).
class UberschallInterstage34Lead : public IIRFilter<double, 3, TDFII, 0>
{
public:
    explicit UberschallInterstage34Lead(float sampleRate) : IIRFilter(sampleRate) {}

    // Analog coefficients for sourceResistance, then the digital update.
    void computeAnalogCoefficients();

    double sourceResistance = 0.0;
};
} // namespace PyrixLib
