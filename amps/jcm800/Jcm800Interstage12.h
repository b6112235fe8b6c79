#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The network around the 1 MOhm log-law "Gain" pot between the input (or the
// first triode) and the grid of the second triode. The model builds it twice:
// behind the first triode and fed straight from the input.
class Jcm800Interstage12 final : public ParametricIIRFilter<double, 4, 1, TDFII, 0>
{
public:
    // Its control: the "Gain" pot.
    static constexpr int kGainControl = 0;

    // sourceResistance: the output resistance of whatever drives the network.
    Jcm800Interstage12(double sourceResistance, float sampleRate);
    ~Jcm800Interstage12() override;

    void computeAnalogCoefficients() override;

    double sourceResistance;
};
} // namespace PyrixLib
