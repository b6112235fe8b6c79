/*
 * Maps the three tone knobs through their pot laws and passes them with the source resistance to
 * the generated formulas, whose result the base class digitises.
 */
#include "amps/bassman/BassmanTonestack.h"

#include "amps/bassman/generated/BassmanTonestackCoefficients.h"
#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
BassmanTonestack::BassmanTonestack(float sampleRate, double resistance)
    : ParametricIIRFilter<double, 3, 3, TDFII, 0>(sampleRate), sourceResistance(resistance)
{
    for (int i = 0; i < kParameterCount; ++i)
        onParameterChanged(i, 0.5f);
    computeAnalogCoefficients();
}

BassmanTonestack::~BassmanTonestack() = default;

void BassmanTonestack::computeAnalogCoefficients()
{
    const double bass = logPotLaw(parameters[kBassControl]);
    const double mids = linearPotLaw(parameters[kMidsControl]);
    const double treble = linearPotLaw(parameters[kTrebleControl]);
    // The denominator array comes before the numerator; both are double pointers, so a swap would
    // still compile.
    bassmanTonestackCoefficients(bass, mids, treble, sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
