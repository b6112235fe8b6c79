#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{
// The small-signal part of the Plexi's power section (phase inverter, power
// tubes and the negative feedback loop with its presence control) as one
// order-4 analog transfer function. Parameter 0 is the presence pot (linear).
// Inverting, about 23.7 dB in the pass band; presence lifts the upper range as
// a shelf.
class Plexi1987LinearizedPowerAmp : public ParametricIIRFilter<double, 4, 1, TDFII, 0>
{
public:
    // Its control: the "Presence" pot.
    static constexpr int kPresenceControl = 0;

    static constexpr double kDefaultSourceResistance = 50000.0;

    // Presence 0.5, the given source resistance, coefficients computed.
    explicit Plexi1987LinearizedPowerAmp(float sampleRate, double sourceOhms = kDefaultSourceResistance);

    void computeAnalogCoefficients() override;

    // Resistance of what drives the network (ohms).
    double sourceResistance;
};
} // namespace PyrixLib
