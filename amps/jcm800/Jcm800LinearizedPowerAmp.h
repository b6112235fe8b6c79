#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The linearised phase inverter and power amplifier with its feedback loop:
// the 1 MOhm log-law "Volume" pot and the 22 kOhm "Presence" pot. It passes
// DC, inverted.
class Jcm800LinearizedPowerAmp final : public ParametricIIRFilter<double, 4, 2, TDFII, 0>
{
public:
    // Its controls: the "Volume" and "Presence" pots.
    static constexpr int kVolumeControl = 0;
    static constexpr int kPresenceControl = 1;

    explicit Jcm800LinearizedPowerAmp(float sampleRate);
    ~Jcm800LinearizedPowerAmp() override;

    // Parameters: 0 "Volume" (log law), 1 "Presence" (linear).
    void computeAnalogCoefficients() override;
};
} // namespace PyrixLib
