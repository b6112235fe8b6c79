#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// Lead channel tone stack: bass (1 M audio, parameter 0), mids (25 k linear,
// 1), treble (500 k audio with 270 k across its lower leg, 2), volume (500 k
// audio with 1 M across its lower leg, 3) and the shape capacitance 270 pF
// times (1 + x) (4), loaded by the phase inverter's grid circuit. A degree-4
// transfer function held in an order-5 filter (a5 and b5 stay 0).
class UberschallTonestackLead : public ParametricIIRFilter<double, 5, 5, TDFII, 0>
{
public:
    // Its controls: the bass, mids, treble and volume pots and the shape capacitance.
    static constexpr int kBassControl = 0;
    static constexpr int kMidsControl = 1;
    static constexpr int kTrebleControl = 2;
    static constexpr int kVolumeControl = 3;
    static constexpr int kShapeControl = 4;

    // All parameters 0.5, coefficients computed for the given source
    // resistance (ohms), which stays fixed.
    UberschallTonestackLead(float sampleRate, double sourceResistance);

    void computeAnalogCoefficients() override;

    double sourceResistance = 0.0;
};
} // namespace PyrixLib
