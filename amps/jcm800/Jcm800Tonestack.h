#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The JCM800's three-knob passive tone stack (220 kOhm log-law treble pot with
// 470 pF, 33 kOhm slope resistor, 22 nF bass and mid capacitors, 1 MOhm
// log-law bass pot, 22 kOhm mid pot, 1 MOhm load), driven by the cathode
// follower. Its coefficients come from the network generator.
class Jcm800Tonestack final : public ParametricIIRFilter<double, 3, 3, TDFII, 0>
{
public:
    // Its controls: the "Bass", "Mids" and "Treble" pots.
    static constexpr int kBassControl = 0;
    static constexpr int kMidsControl = 1;
    static constexpr int kTrebleControl = 2;

    // sourceResistance: the output impedance of the driving cathode follower.
    Jcm800Tonestack(float sampleRate, double sourceResistance);
    ~Jcm800Tonestack() override;

    // Parameters: 0 "Bass" (log law), 1 "Mids" (linear), 2 "Treble" (log law).
    void computeAnalogCoefficients() override;

    double sourceResistance;
};
} // namespace PyrixLib
