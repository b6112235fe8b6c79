#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// The passive bass and treble tone stack, driven by the second triode's
// plate and loaded by the next triode's grid (small-signal model included).
// Parameters: 0 "Ch1 Bass", 1 "Ch1 Treble", both 1 MOhm tapered pots.
class AmpegSVTTonestackChannel1 final : public ParametricIIRFilter<double, 7, 2, TDFII, 0>
{
public:
    // Its controls: "Ch1 Bass" and "Ch1 Treble".
    static constexpr int kBassControl = 0;
    static constexpr int kTrebleControl = 1;

    using ParametricIIRFilter::ParametricIIRFilter;
    ~AmpegSVTTonestackChannel1() override = default;

    void computeAnalogCoefficients() override;

    // The tapered position of a stored pot value.
    static double potPosition(float value);

    // Output impedance of the driving stage (ohms); set once before the
    // first computation.
    double sourceResistance = 0.0;
};
} // namespace PyrixLib
