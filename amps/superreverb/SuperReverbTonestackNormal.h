#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{

// The Super Reverb's tone stack together with the 1 MΩ volume pot, its
// bright capacitor and the load of the following triode (order 6).
// Parameters: 0 "Bass", 1 "Mids", 2 "Treble", 3 "Gain" (the volume pot),
// 4 the bright switch.
class SuperReverbTonestackNormal final : public ParametricIIRFilter<double, 6, 5, TDFII, 0>
{
public:
    // Its controls: the "Bass", "Mids" and "Treble" pots, the volume pot
    // ("Gain") and the bright switch.
    static constexpr int kBassControl = 0;
    static constexpr int kMidsControl = 1;
    static constexpr int kTrebleControl = 2;
    static constexpr int kGainControl = 3;
    static constexpr int kBrightControl = 4;

    SuperReverbTonestackNormal(float sampleRate, double sourceResistance);

    void computeAnalogCoefficients() override;

    // The bright capacitor's factor (times 120 pF) for a switch value: 0.005
    // below 0.5, 0.995 from 0.5 on; a NaN switches it on.
    static float brightFactor(float x);

    // Output resistance of the stage that drives the network, ohms.
    double sourceResistance;
};

} // namespace PyrixLib
