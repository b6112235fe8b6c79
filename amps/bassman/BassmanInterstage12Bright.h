#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The bright volume path: the normal path with a 100 pF capacitor between the
// top and the wiper of the "Gain" pot, which lets the highs past the pot at
// low settings.
class BassmanInterstage12Bright final : public ParametricIIRFilter<double, 3, 1, TDFII, 0>
{
public:
    // Its control: the "Gain" pot.
    static constexpr int kGainControl = 0;

    BassmanInterstage12Bright(float sampleRate, double sourceResistance);
    ~BassmanInterstage12Bright() override;

    void computeAnalogCoefficients() override;

    double sourceResistance;
};
} // namespace PyrixLib
