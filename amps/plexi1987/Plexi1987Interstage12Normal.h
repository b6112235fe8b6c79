#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The normal channel's network from the first triode's plate to the second
// triode's grid: coupling capacitor, the 1 MOhm "Gain" pot (log law,
// parameter 0), the 470 kOhm mixing resistor and the loading of the following
// gain triode. Order 4, no response at DC.
class Plexi1987Interstage12Normal : public ParametricIIRFilter<double, 4, 1, TDFII, 0>
{
public:
    // Its control: the "Gain" pot.
    static constexpr int kGainControl = 0;

    // Gain 0.5, the driving stage's output resistance, coefficients computed.
    Plexi1987Interstage12Normal(float sampleRate, double sourceOhms);

    void computeAnalogCoefficients() override;

    // Output resistance of the driving triode stage (ohms).
    double sourceResistance;
};
} // namespace PyrixLib
