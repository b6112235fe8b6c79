#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The bright channel's network from the first triode's plate to the second
// triode's grid: a 2.2 nF coupling capacitor into the 1 MOhm "Gain" pot (log
// law, parameter 0) with a 5 nF bright capacitor across its upper part, so the
// upper range passes at nearly full level even with the pot low. The grid is
// taken at the wiper, which the mixing network loads: 470 kOhm bypassed by
// 500 pF, then the other channel's 470 kOhm and 1 MOhm to ground. Order 5, no
// response at DC.
class Plexi1987Interstage12Bright : public ParametricIIRFilter<double, 5, 1, TDFII, 0>
{
public:
    // Its control: the "Gain" pot.
    static constexpr int kGainControl = 0;

    // Gain 0.5, the driving stage's output resistance, coefficients computed.
    Plexi1987Interstage12Bright(float sampleRate, double sourceOhms);

    void computeAnalogCoefficients() override;

    // Output resistance of the driving triode stage (ohms).
    double sourceResistance;
};
} // namespace PyrixLib
