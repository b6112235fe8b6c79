#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The linearised phase inverter and power amplifier with its negative feedback
// loop: the 220 kOhm log-law "Volume" pot fed from a 60 kOhm source, and the
// 5 kOhm "Presence" pot in the feedback network. The network inverts.
class BassmanLinearizedPowerAmp final : public ParametricIIRFilter<double, 5, 2, TDFII, 0>
{
public:
    // Its controls: the "Volume" and "Presence" pots.
    static constexpr int kVolumeControl = 0;
    static constexpr int kPresenceControl = 1;

    explicit BassmanLinearizedPowerAmp(float sampleRate);
    ~BassmanLinearizedPowerAmp() override;

    void computeAnalogCoefficients() override;

    double sourceResistance = 60000.0;
};
} // namespace PyrixLib
