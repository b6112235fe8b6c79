#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// Linear part of the power amp of the clean chain: parameter 0 the presence
// (linear), parameter 1 a 220 k audio-taper pot that the model keeps at 0.5.
// Order 7; the feeding resistance is fixed when built.
class UberschallLinearizedPowerAmpClean : public ParametricIIRFilter<double, 7, 2, TDFII, 0>
{
public:
    // Its controls: the presence and the 220 k pot the model keeps at 0.5.
    static constexpr int kPresenceControl = 0;
    static constexpr int kFixedPotControl = 1;

    explicit UberschallLinearizedPowerAmpClean(float sampleRate) : ParametricIIRFilter(sampleRate) {}

    void computeAnalogCoefficients() override;

    double sourceResistance = 0.0;
};
} // namespace PyrixLib
