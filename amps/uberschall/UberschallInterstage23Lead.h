#pragma once

#include "circuit/filters/IIRFilter.h"

namespace PyrixLib
{
// Fixed lead network between the second and the third triode (order 4, no DC
// path).
class UberschallInterstage23Lead : public IIRFilter<double, 4, TDFII, 0>
{
public:
    // Coefficients for the driving stage's output impedance (ohms), digitised
    // at the rate.
    UberschallInterstage23Lead(double sourceResistance, float sampleRate);

    double sourceResistance = 0.0;
};
} // namespace PyrixLib
