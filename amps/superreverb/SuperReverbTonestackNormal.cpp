/*
 * Maps five raw controls to pot positions and passes them, with the source resistance, to a
 * coefficient function that fills the sixth-order analog arrays. The bright control is treated as
 * a two-way switch, not as a continuous pot.
 */
#include "amps/superreverb/SuperReverbTonestackNormal.h"

#include "amps/superreverb/generated/SuperReverbTonestackNormalCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

#include <cmath>

namespace PyrixLib
{

SuperReverbTonestackNormal::SuperReverbTonestackNormal(float rate, double resistance)
    : ParametricIIRFilter<double, 6, 5, TDFII, 0>(rate), sourceResistance(resistance)
{
    for (int i = 0; i < kParameterCount; ++i)
        onParameterChanged(i, 0.5f);
    computeAnalogCoefficients();
}

float SuperReverbTonestackNormal::brightFactor(float x)
{
    // trunc(2x) with 2 folded onto 1, kept in single precision so that no
    // value (NaN, huge) goes through an integer conversion.
    float n = std::trunc(x + x);
    if (n >= 2.0f)
        n -= 1.0f;
    // An x of 0.49 truncates to 0 and gives 0.005, while 0.5 gives 1 and so 0.995; the
    // constructor's 0.5 therefore starts with the switch on.
    return clampToRange(n, 0.005f, 0.995f);
}

void SuperReverbTonestackNormal::computeAnalogCoefficients()
{
    const double bass = logPotLaw(parameters[kBassControl]);
    const double mids = linearPotLaw(parameters[kMidsControl]);
    const double treble = linearPotLaw(parameters[kTrebleControl]);
    const double gain = logPotLaw(parameters[kGainControl]);
    const double bright = brightFactor(parameters[kBrightControl]);
    // The order matters: the inputs are plain doubles and the denominator comes before the
    // numerator, so swapped arguments would still compile.
    superReverbTonestackNormalCoefficients(bass, mids, treble, gain, bright, sourceResistance, analogDenominator,
                                           analogNumerator);
    updateDigitalCoefficients();
}

} // namespace PyrixLib
