#pragma once

#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/filters/TDFII.h"

namespace PyrixLib
{

// The pedal's tone and level network: a 20 kΩ tone pot with an S-shaped law
// and a linear 100 kΩ level pot after a 1 kΩ series resistor, fourth order.
// Parameters: 0 tone, 1 level.
class TS999ToneLevelCircuit final : public ParametricIIRFilter<double, 4, 2, TDFII, 0>
{
public:
    // Its controls: the tone and level pots.
    static constexpr int kToneControl = 0;
    static constexpr int kLevelControl = 1;

    explicit TS999ToneLevelCircuit(float sampleRate);

    void computeAnalogCoefficients() override;

    // The tone pot's position for a control value: two rational halves meeting
    // at 0.5, limited to [0.005, 0.995] (single precision).
    static float toneLaw(float x);

    // Resistance of what drives the network; the closed form below is the
    // network with this at 0 (the pedal's clipper output is an op-amp).
    double sourceResistance = 0.0;
};

} // namespace PyrixLib
