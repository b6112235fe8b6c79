#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// Clean channel network between the first and the second triode: the bass
// control (200 k audio taper, parameter 0) and the 1 M gain pot with its
// bright capacitor (audio taper, parameter 1), loaded by the second triode.
// Order 7; the model runs it without a wrapper.
class UberschallInterstage12Clean : public ParametricIIRFilter<double, 7, 2, TDFII, 0>
{
public:
    // Its controls: the bass control and the gain pot.
    static constexpr int kBassControl = 0;
    static constexpr int kGainControl = 1;

    explicit UberschallInterstage12Clean(float sampleRate) : ParametricIIRFilter(sampleRate) {}

    void computeAnalogCoefficients() override;

    // Output impedance of the driving stage (ohms), fixed once when built.
    double sourceResistance = 0.0;
};
} // namespace PyrixLib
