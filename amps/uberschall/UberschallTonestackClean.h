#pragma once

#include "circuit/filters/ParametricIIRFilter.h"

namespace PyrixLib
{
// Clean channel tone stack: mids (linear 25 k), treble (audio 220 k divider),
// presence (audio 220 k plus 22 k) and volume (audio 1 M divider with 1 M
// across its lower leg), the 470 k mixing resistor with its bright capacitor,
// loaded by the following triode. Parameters: 0 mids, 1 treble, 2 presence,
// 3 volume. Order 6, no DC path.
class UberschallTonestackClean : public ParametricIIRFilter<double, 6, 4, TDFII, 0>
{
public:
    // Its controls: the mids, treble, presence and volume pots.
    static constexpr int kMidsControl = 0;
    static constexpr int kTrebleControl = 1;
    static constexpr int kPresenceControl = 2;
    static constexpr int kVolumeControl = 3;

    explicit UberschallTonestackClean(float sampleRate) : ParametricIIRFilter(sampleRate) {}

    void computeAnalogCoefficients() override;

    // Output impedance of the driving stage (ohms), fixed once when built.
    double sourceResistance = 0.0;
};
} // namespace PyrixLib
