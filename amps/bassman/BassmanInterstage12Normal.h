#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The normal volume path between the first and the second tube stage: the
// 22 nF coupling capacitor into the 1 MOhm log-law "Gain" pot, 270 kOhm from
// the wiper to the grid of the next triode (which loads the grid node with its
// Miller capacitance), 1.27 MOhm from the grid to ground.
class BassmanInterstage12Normal final : public ParametricIIRFilter<double, 2, 1, TDFII, 0>
{
public:
    // Its control: the "Gain" pot.
    static constexpr int kGainControl = 0;

    // sourceResistance: the output resistance of the stage that drives the
    // network (ohms).
    BassmanInterstage12Normal(float sampleRate, double sourceResistance);
    ~BassmanInterstage12Normal() override;

    void computeAnalogCoefficients() override;

    double sourceResistance;
};
} // namespace PyrixLib
