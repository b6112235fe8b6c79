#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// The network between the cathode-follower input stage and the second
// triode: coupling capacitor, the "Ch1 Ultra Low" T network with its bridge,
// the "Ch1 Gain" pot with the "Ch1 Ultra High" capacitor across its upper
// leg, and the Miller loading of the next grid. Parameters: 0 "Ch1 Gain"
// (linear pot), 1 "Ch1 Ultra Low" (three positions), 2 "Ch1 Ultra High"
// (switch).
class AmpegSVTInterstage23Channel1 final : public ParametricIIRFilter<double, 6, 3, TDFII, 0>
{
public:
    // Its controls: "Ch1 Gain", "Ch1 Ultra Low" and "Ch1 Ultra High".
    static constexpr int kGainControl = 0;
    static constexpr int kUltraLowControl = 1;
    static constexpr int kUltraHighControl = 2;

    using ParametricIIRFilter::ParametricIIRFilter;
    ~AmpegSVTInterstage23Channel1() override = default;

    void computeAnalogCoefficients() override;

    // The decoded controls of the stored parameter values.
    static double gainPosition(float value);
    static int ultraLowPosition(float value);
    static double ultraHighPosition(float value);

    // Output resistance of the driving stage (ohms); set once before the
    // first computation.
    double sourceResistance = 0.0;
};
} // namespace PyrixLib
