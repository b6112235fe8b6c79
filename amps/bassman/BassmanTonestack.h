#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The Bassman's three-knob passive tone stack (250 kOhm treble pot with
// 250 pF, 56 kOhm slope resistor, 22 nF bass and mid capacitors, 1 MOhm
// log-law bass pot, 25 kOhm mid pot, 1 MOhm load), driven by the cathode
// follower. Its coefficients come from the network generator.
class BassmanTonestack final : public ParametricIIRFilter<double, 3, 3, TDFII, 0>
{
public:
    // Its controls: the "Bass", "Mids" and "Treble" pots.
    static constexpr int kBassControl = 0;
    static constexpr int kMidsControl = 1;
    static constexpr int kTrebleControl = 2;

    // sourceResistance: the output impedance of the driving cathode follower.
    BassmanTonestack(float sampleRate, double sourceResistance);
    ~BassmanTonestack() override;

    // Parameters: 0 "Bass" (log law), 1 "Mids" and 2 "Treble" (linear).
    void computeAnalogCoefficients() override;

    double sourceResistance;
};
} // namespace PyrixLib
