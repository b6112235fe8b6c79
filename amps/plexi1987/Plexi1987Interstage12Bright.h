#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The bright channel's network from the first triode's plate to the second
// triode's grid: as the normal one with the bright capacitor across the upper
// part of the "Gain" pot, so the upper range passes at nearly full level even
// with the pot low. Order 5, no response at DC.
class Plexi1987Interstage12Bright : public ParametricIIRFilter<double, 5, 1, TDFII, 0>
{
public:
    // Gain 0.5, the driving stage's output resistance, coefficients computed.
    Plexi1987Interstage12Bright(float sampleRate, double sourceOhms);

    void computeAnalogCoefficients() override;

    // Output resistance of the driving triode stage (ohms).
    double sourceResistance;
};
} // namespace PyrixLib
