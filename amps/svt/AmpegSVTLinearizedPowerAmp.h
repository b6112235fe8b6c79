#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// The linearised power amplifier in front of the push-pull stage: a
// second-order response set by the "Balance" pot (parameter 0, tapered,
// 15 kOhm). Variant 0 and variant 1 share the denominator and differ in the
// numerator's gain.
//
// Below a pot resistance of about 951 Ohm ("Balance" about 0.2714) the
// middle denominator coefficient changes sign and both poles move into the
// right half-plane; near that point the poles are barely damped. The pot
// position is therefore held at or above kMinimumPosition (1 kOhm, damping
// about 0.2), so no value makes the filter unstable.
class AmpegSVTLinearizedPowerAmp final : public ParametricIIRFilter<double, 2, 1, DFI, 0>
{
public:
    // Its control: the "Balance" pot.
    static constexpr int kBalanceControl = 0;

    // The tapered pot position below which the filter is held.
    static constexpr float kMinimumPosition = 1.0f / 15.0f;

    // variant 0 or 1 (any other value counts as 0); complete on return.
    AmpegSVTLinearizedPowerAmp(int variant, float sampleRate);
    ~AmpegSVTLinearizedPowerAmp() override = default;

    void computeAnalogCoefficients() override;

    // The pot resistance (ohms) for a stored "Balance" value, as used.
    static double potResistance(float value);

    int getVariant() const { return variant; }

private:
    int variant;
};
} // namespace PyrixLib
