#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{

// The Super Reverb's linearised power-amp network, fourth order, with the
// 220 kΩ log-law "Volume" pot and the 1 kΩ linear "Presence" pot.
// Parameters: 0 "Volume", 1 "Presence".
class SuperReverbLinearizedPowerAmpWithPresence final : public ParametricIIRFilter<double, 4, 2, TDFII, 0>
{
public:
    // Its controls: the "Volume" and "Presence" pots.
    static constexpr int kVolumeControl = 0;
    static constexpr int kPresenceControl = 1;

    SuperReverbLinearizedPowerAmpWithPresence(float sampleRate, double sourceResistance);

    void computeAnalogCoefficients() override;

    // Output resistance of the stage that drives the network, ohms.
    double sourceResistance;
};

} // namespace PyrixLib
