#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// The mid control behind the tone stack: a boost/cut pot ("Ch1 Mids",
// parameter 0, linear 50 kOhm) and a three-position selector ("Ch1
// MidRange", parameter 1) that switches a series resonator (C and L) into a
// fixed fourth-order network. The coefficients are the network's tabulated
// polynomials in x (pot), C and L.
class AmpegSVTMidControlChannel1 final : public ParametricIIRFilter<double, 4, 2, TDFII, 0>
{
public:
    // Its controls: "Ch1 Mids" and "Ch1 MidRange".
    static constexpr int kMidsControl = 0;
    static constexpr int kMidRangeControl = 1;

    using ParametricIIRFilter::ParametricIIRFilter;

    void computeAnalogCoefficients() override;

    struct Resonator
    {
        double capacitance; // farads
        double inductance;  // henries
    };

    // The clamped pot position of a stored value.
    static double potPosition(float value);
    // The resonator of a stored selector value: positions 0, 1, 2, and none
    // (C = L = 0) outside them.
    static Resonator resonator(float value);
};
} // namespace PyrixLib
