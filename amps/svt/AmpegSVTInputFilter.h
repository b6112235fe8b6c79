#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// The input divider in front of the first triode's grid, with the Miller
// loading of that grid through its grid-to-plate capacitance. Parameter 0 is
// the two-position input switch ("Ch1 Mode"): on selects the bright divider
// (100 kOhm with 1 nF across it into 47 kOhm || 5.6 MOhm), off the plain one
// (47 kOhm with 1 pF into 5.6 MOhm).
class AmpegSVTInputFilter final : public ParametricIIRFilter<double, 2, 1, TDFII, 0>
{
public:
    // Its control: the input switch ("Ch1 Mode").
    static constexpr int kModeControl = 0;

    using ParametricIIRFilter::ParametricIIRFilter;
    ~AmpegSVTInputFilter() override = default;

    void computeAnalogCoefficients() override;

    // Resistance of the source that drives the input (ohms); set once before
    // the first computation.
    double sourceResistance = 0.0;
};
} // namespace PyrixLib
