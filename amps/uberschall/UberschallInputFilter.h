#pragma once

#include "circuit/filters/IIRFilter.h"

namespace PyrixLib
{
// Fixed input network in front of the first triode (order 3, degree 2).
class UberschallInputFilter : public IIRFilter<double, 3, TDFII, 0>
{
public:
    explicit UberschallInputFilter(float sampleRate) : IIRFilter(sampleRate) {}

    // Analog coefficients for sourceResistance, then the digital update.
    void computeAnalogCoefficients();

    double sourceResistance = 0.0;
};
} // namespace PyrixLib
