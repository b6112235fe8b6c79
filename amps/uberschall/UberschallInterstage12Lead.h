#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// Lead channel network between the first and the second triode: the 500 k
// gain pot (audio taper, parameter 0) with its bright and top capacitors, the
// 68 k divider, loaded by the second lead triode. Order 6, a second-order
// high-pass at DC.
class UberschallInterstage12Lead : public ParametricIIRFilter<double, 6, 1, TDFII, 0>
{
public:
    // Its control: the gain pot.
    static constexpr int kGainControl = 0;

    explicit UberschallInterstage12Lead(float sampleRate) : ParametricIIRFilter(sampleRate) {}

    void computeAnalogCoefficients() override;

    // Output impedance of the driving stage (ohms), fixed once when built.
    double sourceResistance = 0.0;
};
} // namespace PyrixLib
